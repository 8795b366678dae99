// Printing, molding and joining natives: print, prin, probe, mold, form,
// join, rejoin and reform.
#include <cstdio>
#include <string>
#include "core/series.h"
#include "eval/eval.h"
#include "loader/mold.h"
#include "natives/native.h"

namespace {

// Flushes after each write, so the text shows at once even when prin leaves the line open.
void write_out(const std::string& s, bool newline) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  if (newline) std::fputc('\n', stdout);
  std::fflush(stdout);
}

// A block is reduced before forming, so it prints the values its expressions give rather than its
// words; any other value is formed as it stands.
std::string printed(const Value* v) {
  if (v->type == T_BLOCK) {
    Value reduced;
    reduce_value(&reduced, v);
    return form_value(&reduced);
  }
  return form_value(v);
}

Value* n_print(Value* r, Value* a, int) {
  write_out(printed(&a[0]), true);
  return ret_none(r);
}

Value* n_prin(Value* r, Value* a, int) {
  write_out(printed(&a[0]), false);
  return ret_none(r);
}

// Writes the molded form but returns the argument itself, so probe can sit inside an expression.
Value* n_probe(Value* r, Value* a, int) {
  write_out(mold_value(&a[0]), true);
  return ret_value(r, &a[0]);
}

Value* n_mold(Value* r, Value* a, int count) {
  std::string m = mold_value(&a[0]);
  // With /only a block or paren loses its first and last characters; the size check keeps the
  // substring length from going below zero.
  if (count > 1 && ref(a, 1) && (a[0].type == T_BLOCK || a[0].type == T_PAREN) && m.size() > 1) {
    // Without the brackets; a loaded block's trailing newline stays inside.
    m = m.substr(1, m.size() - 2);
  }
  return ret_string(r, m);
}

Value* n_form(Value* r, Value* a, int) { return ret_string(r, form_value(&a[0])); }

// A non-block gives an empty string; the separator goes only between elements, so three elements
// get two separators.
std::string join_elements(const Value* v, const char* sep) {
  std::string out;
  if (v->type != T_BLOCK) return out;
  for (int32_t i = 0; i < v->ser->len; i++) {
    if (i && sep) out += sep;
    mold_into(out, &v->ser->cells[i], true);
  }
  return out;
}

// join and rejoin share this row function with no separator, while reform puts one space between
// elements.
Value* n_join(Value* r, Value* a, int) { return ret_string(r, join_elements(&a[0], nullptr)); }
Value* n_reform(Value* r, Value* a, int) { return ret_string(r, join_elements(&a[0], " ")); }

const NativeRow rows[] = {
    {"print", "value", n_print},
    {"prin", "value", n_prin},
    {"probe", "value", n_probe},
    {"mold", "value /only /all /flat", n_mold},
    {"form", "value", n_form},
    {"join", "block", n_join},
    {"rejoin", "block", n_join},
    {"reform", "block", n_reform},
};

}  // namespace

NATIVE_FAMILY(print_natives_family, rows);
