// Raising errors and turning the last error into an error! value.
#include "core/error.h"
#include <gc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/series.h"
#include "core/trace.h"

LastError g_last_error;

const char* gc_strndup(const char* text, size_t n) {
  char* p = (char*)GC_MALLOC_ATOMIC(n + 1);
  std::memcpy(p, text, n);
  p[n] = 0;
  return p;
}

const char* gc_strdup(const char* text) { return text ? gc_strndup(text, std::strlen(text)) : nullptr; }

static inline const char* or_empty(const char* s) { return s ? s : ""; }

void raise_error(const char* id, const char* arg1, const char* arg2) {
  g_last_error.id = gc_strdup(id);
  g_last_error.arg1 = gc_strdup(arg1);
  g_last_error.arg2 = gc_strdup(arg2);
  g_last_error.pending = true;
  if (std::getenv("QX_TRACE")) trace_error_position(or_empty(id), or_empty(arg1), or_empty(arg2));
  throw KelvoError{};
}

void raise_expect_arg(const char* native, const char* arg, const char* types) {
  g_last_error.extra = gc_strdup(types);
  raise_error("expect-arg", native, arg);
}

void report_script_error() {
  std::fflush(stdout);
  std::fprintf(stderr, "** Script error: %s %s %s\n", or_empty(g_last_error.id), or_empty(g_last_error.arg1),
               or_empty(g_last_error.arg2));
  std::fflush(stderr);
}

namespace {
struct Category {
  const char* id;
  const char* category;
  int code;
  const char* new_id;
};
const Category kCategories[] = {
    {"divide-by-zero", "math", 400, "zero-divide"}, {"not-defined", "script", 300, "no-value"},
    {"cannot-use", "script", 312, nullptr},         {"past-end", "script", 315, nullptr},
    {"invalid-arg", "script", 305, nullptr},        {"expect-arg", "script", 303, nullptr},
    {"no-arg", "script", 302, nullptr},             {"out-of-range", "script", 300, nullptr},
    {"no-field", "script", 305, nullptr},           {"cannot-open", "access", 500, nullptr},
};
}

void make_error_value(Value* out, Series* near) {
  ErrorRec* e = (ErrorRec*)GC_MALLOC(sizeof(ErrorRec));
  const LastError& le = g_last_error;
  const char* recorded = le.id ? le.id : "error";
  e->category = "user";
  e->code = 800;
  e->id = recorded;
  for (const Category& c : kCategories) {
    if (std::strcmp(c.id, recorded) == 0) {
      e->category = c.category;
      e->code = c.code;
      if (c.new_id) e->id = c.new_id;
      break;
    }
  }
  auto put = [&](int k, const char* text, int kind) {
    e->args[k] = text;
    e->kinds[k] = text ? kind : 0;
  };
  put(0, nullptr, 0); put(1, nullptr, 0); put(2, nullptr, 0);
  const char* id = e->id;
  if (!std::strcmp(id, "cannot-use")) {
    put(0, le.arg1, 4); put(1, le.arg2, 4);
  } else if (!std::strcmp(id, "expect-arg")) {
    put(0, le.arg1, 4); put(1, le.arg2, 4); put(2, le.extra, 3);
  } else if (!std::strcmp(id, "invalid-arg")) {
    put(0, le.arg1, 4);
  } else if (!std::strcmp(id, "cannot-open")) {
    put(0, le.arg1, 2);
  } else if (!std::strcmp(id, "no-value")) {
    put(0, le.arg1 ? le.arg1 : recorded, 4);
  } else if (!std::strcmp(id, "zero-divide") || !std::strcmp(id, "past-end")) {
  } else {
    put(0, recorded, 2); put(1, le.arg1, 2); put(2, le.arg2, 2);
  }
  e->near = near;
  g_last_error.extra = nullptr;
  set_none(out);
  out->type = T_ERROR;
  out->err = e;
}
