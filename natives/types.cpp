// type? and the type predicates, one table row each over a bit mask of the
// type codes they accept.
#include <cstring>
#include <unordered_map>
#include "core/context.h"
#include "core/datatypes.h"
#include "core/symbols.h"
#include "eval/func.h"
#include "natives/native.h"

namespace {

// Sets bit t of a 64-bit mask; every type code passed in must lie in 0..63, or the shift is
// undefined.
constexpr uint64_t bit(int t) { return 1ull << t; }
constexpr uint64_t kAnyString = bit(T_STRING) | bit(T_FILE) | bit(T_URL) | bit(T_EMAIL) | bit(T_ISSUE) | bit(T_TAG);
constexpr uint64_t kAnyWord = bit(T_WORD) | bit(T_SET_WORD) | bit(T_GET_WORD) | bit(T_LIT_WORD) | bit(T_REFINEMENT);
constexpr uint64_t kAnyPath = bit(T_PATH) | bit(T_SET_PATH) | bit(T_GET_PATH) | bit(T_LIT_PATH);

// Pairs a predicate's name with the mask of type codes it accepts. The name must match the string
// in the rows table exactly, because lookup is by strcmp.
struct Predicate {
  const char* name;
  uint64_t mask;
};
// Some names share a mask: block?, hash? and list? all test T_BLOCK, and word? and symbol? both
// test T_WORD. event? has mask 0, so it answers false for every value.
const Predicate kPredicates[] = {
    {"none?", bit(T_NONE)}, {"unset?", bit(T_UNSET)}, {"logic?", bit(T_LOGIC)}, {"integer?", bit(T_INTEGER)},
    {"decimal?", bit(T_DECIMAL)}, {"number?", bit(T_INTEGER) | bit(T_DECIMAL)}, {"char?", bit(T_CHAR)},
    {"tuple?", bit(T_TUPLE)}, {"pair?", bit(T_PAIR)}, {"money?", bit(T_MONEY)}, {"time?", bit(T_TIME)},
    {"date?", bit(T_DATE)}, {"string?", bit(T_STRING)}, {"binary?", bit(T_BINARY)}, {"file?", bit(T_FILE)},
    {"url?", bit(T_URL)}, {"email?", bit(T_EMAIL)}, {"issue?", bit(T_ISSUE)}, {"tag?", bit(T_TAG)},
    {"any-string?", kAnyString}, {"block?", bit(T_BLOCK)}, {"hash?", bit(T_BLOCK)}, {"list?", bit(T_BLOCK)},
    {"paren?", bit(T_PAREN)}, {"any-block?", bit(T_BLOCK) | bit(T_PAREN)},
    {"series?", kAnyString | bit(T_BINARY) | bit(T_BLOCK) | bit(T_PAREN) | bit(T_IMAGE)},
    {"word?", bit(T_WORD)}, {"symbol?", bit(T_WORD)}, {"set-word?", bit(T_SET_WORD)},
    {"get-word?", bit(T_GET_WORD)}, {"lit-word?", bit(T_LIT_WORD)}, {"refinement?", bit(T_REFINEMENT)},
    {"any-word?", kAnyWord}, {"path?", bit(T_PATH)}, {"set-path?", bit(T_SET_PATH)},
    {"get-path?", bit(T_GET_PATH)}, {"lit-path?", bit(T_LIT_PATH)}, {"any-path?", kAnyPath},
    {"object?", bit(T_OBJECT)}, {"function?", bit(T_FUNCTION) | bit(T_NATIVE)}, {"native?", bit(T_NATIVE)},
    {"any-function?", bit(T_FUNCTION) | bit(T_NATIVE) | bit(T_ROUTINE)}, {"datatype?", bit(T_DATATYPE)},
    {"error?", bit(T_ERROR)}, {"image?", bit(T_IMAGE)}, {"vector?", bit(T_VECTOR)}, {"bitset?", bit(T_BITSET)},
    {"event?", 0},
};

// Every predicate shares one handler; it finds its mask by the name of the
// native that is running.
uint64_t predicate_mask(const NativeRow* row) {
  // Masks by table row, found once per row.
  static std::unordered_map<const NativeRow*, uint64_t>* masks = new std::unordered_map<const NativeRow*, uint64_t>();
  // Hits skip the linear strcmp scan over the whole table, so each row pays for the scan only
  // once.
  auto found = masks->find(row);
  if (found != masks->end()) return found->second;
  // A row whose name matches no entry keeps mask 0 and answers false for every value. If a name
  // appeared twice, the last entry would win.
  uint64_t m = 0;
  for (const Predicate& p : kPredicates)
    if (!strcmp(p.name, row->name)) m = p.mask;
  // The cache is keyed by row address and never freed, so it grows by one entry per distinct row.
  masks->emplace(row, m);
  return m;
}

// For integer? on 5, the mask bit(T_INTEGER) ANDed with bit(T_INTEGER) is nonzero, giving true.
// For integer? on 1.5 the AND is 0, giving false, while number? on 1.5 gives true.
Value* n_predicate(Value* r, Value* a, int) {
  // With no native running there is no row to look up, and the result is false.
  const NativeRow* row = g_current_native ? g_current_native->row : nullptr;
  return ret_logic(r, row && (predicate_mask(row) & bit(a[0].type)) != 0);
}

// Only a T_NATIVE whose fn is flagged infix counts. A T_FUNCTION value is never an op, even if it
// is infix.
Value* n_op_q(Value* r, Value* a, int) { return ret_logic(r, a[0].type == T_NATIVE && a[0].fn->infix); }

Value* n_type_q(Value* r, Value* a, int) {
  // The result is the datatype for the value's type code, written into r.
  set_datatype(r, value_type_code(&a[0]));
  return r;
}

// Each P row uses the shared handler n_predicate. A name added here also needs a matching
// kPredicates entry, or it answers false for everything.
const NativeRow rows[] = {
    {"type?", "value /word", n_type_q},
    {"op?", "value", n_op_q},
#define P(name) {name, "value", n_predicate},
    P("none?") P("unset?") P("logic?") P("integer?") P("decimal?") P("number?") P("char?") P("tuple?")
    P("pair?") P("money?") P("time?") P("date?") P("string?") P("binary?") P("file?") P("url?") P("email?")
    P("issue?") P("tag?") P("any-string?") P("block?") P("hash?") P("list?") P("paren?") P("any-block?")
    P("series?") P("word?") P("symbol?") P("set-word?") P("get-word?") P("lit-word?") P("refinement?")
    P("any-word?") P("path?") P("set-path?") P("get-path?") P("lit-path?") P("any-path?") P("object?")
    P("function?") P("native?") P("any-function?") P("datatype?") P("error?") P("image?") P("vector?")
    P("bitset?") P("event?")
#undef P
};

}  // namespace

NATIVE_FAMILY(type_natives_family, rows);
