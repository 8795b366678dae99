// Raising errors and turning a caught error into an error! value.
#include "core/error.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include "core/memory.h"
#include "core/series.h"
#include "core/trace.h"

const char* gc_strndup(const char* text, size_t n) {
  char* p = (char*)gc_alloc_atomic(n + 1);
  std::memcpy(p, text, n);
  p[n] = 0;
  return p;
}

const char* gc_strdup(const char* text) { return text ? gc_strndup(text, std::strlen(text)) : nullptr; }

namespace {
const char* or_empty(const char* s) { return s ? s : ""; }

std::optional<std::string> text_or_none(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

[[noreturn]] void raise(const char* id, const char* arg1, const char* arg2, const char* types) {
  if (std::getenv("QX_TRACE")) trace_error_position(or_empty(id), or_empty(arg1), or_empty(arg2));
  throw KelvoError{or_empty(id), text_or_none(arg1), text_or_none(arg2), text_or_none(types)};
}

const char* text_of(const std::optional<std::string>& text) { return text ? text->c_str() : ""; }
}

void raise_error(const char* id, const char* arg1, const char* arg2) { raise(id, arg1, arg2, nullptr); }

// The id is short enough for the string to hold it without allocating,
// so this error can be raised when no memory is left.
void raise_out_of_memory() { raise("out-of-memory", nullptr, nullptr, nullptr); }

void raise_expect_arg(const char* native, const char* arg, const char* types) {
  raise("expect-arg", native, arg, types);
}

void report_script_error(const KelvoError& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "** Script error: %s %s %s\n", error.id.c_str(), text_of(error.arg1), text_of(error.arg2));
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
    {"cannot-write", "access", 500, nullptr},
};
}

void make_error_value(Value* out, const KelvoError& error, Series* near) {
  ErrorRec* e = (ErrorRec*)gc_alloc(sizeof(ErrorRec));
  // Collector copies of the texts, which the error value keeps.
  auto keep = [](const std::optional<std::string>& text) { return text ? gc_strdup(text->c_str()) : nullptr; };
  const char* arg1 = keep(error.arg1);
  const char* arg2 = keep(error.arg2);
  const char* types = keep(error.types);
  const char* recorded = error.id.empty() ? "error" : gc_strdup(error.id.c_str());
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
    put(0, arg1, 4); put(1, arg2, 4);
  } else if (!std::strcmp(id, "expect-arg")) {
    put(0, arg1, 4); put(1, arg2, 4); put(2, types, 3);
  } else if (!std::strcmp(id, "invalid-arg")) {
    put(0, arg1, 4);
  } else if (!std::strcmp(id, "cannot-open") || !std::strcmp(id, "cannot-write")) {
    put(0, arg1, 2);
  } else if (!std::strcmp(id, "no-value")) {
    put(0, arg1 ? arg1 : recorded, 4);
  } else if (!std::strcmp(id, "zero-divide") || !std::strcmp(id, "past-end")) {
  } else {
    put(0, recorded, 2); put(1, arg1, 2); put(2, arg2, 2);
  }
  e->near = near;
  set_none(out);
  out->type = T_ERROR;
  out->err = e;
}
