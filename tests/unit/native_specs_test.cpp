// The argument lists of natives are written in two places: the table rows
// and the boot spec block, whose spec decides how arguments are gathered
// once the boot has run. Handlers read their slots by the row's layout, so
// every native the boot spec defines must have a row with the same
// arguments, refinements and argument kinds.
#include <gtest/gtest.h>
#include <string>
#include "boot/resources.h"
#include "core/series.h"
#include "core/symbols.h"
#include "loader/load.h"
#include "natives/native.h"

namespace {

// The argument layout of a spec block: its words, lit-words, get-words and
// refinements in order; doc strings and type blocks do not count.
std::string layout(const Value* spec) {
  std::string out;
  for (int32_t i = spec->pos; i < spec->ser->len; i++) {
    const Value* v = &spec->ser->cells[i];
    const char* mark = v->type == T_WORD ? "" : v->type == T_LIT_WORD ? "'" : v->type == T_GET_WORD ? ":"
                     : v->type == T_REFINEMENT ? "/" : nullptr;
    if (!mark) continue;
    if (!out.empty()) out += ' ';
    out += mark;
    out += symbol_text(v->word.sym);
  }
  return out;
}

bool is_word(const Value* v, const char* spelling) {
  return v->type == T_WORD && std::string(symbol_text(v->word.sym)) == spelling;
}

TEST(NativeSpecs, BootSpecAgreesWithTheTable) {
  const BootResource* boot = find_boot_resource("00-boot-spec.k");
  ASSERT_NE(boot, nullptr);
  Value top = load_text(boot->text);
  ASSERT_EQ(top.ser->len, 1);
  const Value sections = top.ser->cells[0];
  ASSERT_EQ(sections.type, T_BLOCK);
  int defined = 0, operators = 0;
  for (int32_t s = 0; s < sections.ser->len && s < 3; s++) {
    const Value* section = &sections.ser->cells[s];
    ASSERT_EQ(section->type, T_BLOCK);
    const Value* c = section->ser->cells;
    for (int32_t i = 0; i + 2 < section->ser->len; i++) {
      if (c[i].type == T_SET_WORD && (is_word(&c[i + 1], "native") || is_word(&c[i + 1], "action")) &&
          c[i + 2].type == T_BLOCK) {
        const char* name = symbol_text(c[i].word.sym);
        defined++;
        const NativeRow* row = find_native(name);
        if (!row) {
          ADD_FAILURE() << name << " is defined by the boot spec but has no table row";
          continue;
        }
        Value row_spec = load_text(row->spec ? row->spec : "");
        EXPECT_EQ(layout(&row_spec), layout(&c[i + 2])) << "arguments of " << name << ": row, then boot spec";
      } else if (is_word(&c[i], "infix") && c[i + 1].type == T_STRING && c[i + 2].type == T_WORD) {
        operators++;
        EXPECT_NE(find_native(symbol_text(c[i + 2].word.sym)), nullptr)
            << "operator " << series_text(c[i + 1].ser) << " names a native with no row";
      }
    }
  }
  // The walk itself must have found the definitions, or nothing was compared.
  EXPECT_GT(defined, 100);
  EXPECT_GT(operators, 10);
}

}  // namespace
