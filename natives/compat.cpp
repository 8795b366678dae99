// Natives that answer without doing anything: alias, protect, encloak and
// their kind hand back their first argument, trace and stats return none,
// recycle runs the collector; the desktop's natives this platform does not
// offer (browser control, shortcuts, operating-system fields) give fixed
// answers. And the built-in help, which the boot library's help replaces.
#include <cstdio>
#include <string>
#include <gc.h>
#include "core/datatypes.h"
#include "core/context.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "loader/mold.h"
#include "natives/native.h"

namespace {

// With no arguments at all the result is none, so the table's handlers that take a value pass it
// through unchanged.
Value* n_first_arg(Value* r, Value* a, int count) {
  if (count > 0) return ret_value(r, &a[0]);
  return ret_none(r);
}

Value* n_nothing(Value* r, Value* a, int) { return ret_none(r); }
Value* n_false(Value* r, Value* a, int) { return ret_logic(r, false); }
Value* n_true(Value* r, Value* a, int) { return ret_logic(r, true); }

// This runs a full collection of the garbage-collected heap. Every refinement is ignored.
Value* n_recycle(Value* r, Value* a, int) {
  GC_gcollect();
  return ret_none(r);
}

// The usage line prints the plain arguments first. Then each refinement follows with its own
// arguments, which are read from ref_args starting at that refinement's first_arg.
void print_help_for_native(const char* word, const Func* f) {
  std::printf("USAGE:\n\t%s", word);
  for (int i = 0; i < f->nargs; i++) std::printf(" %s", symbol_text(f->args[i].sym));
  for (int k = 0; k < f->nrefs; k++) {
    std::printf(" /%s", symbol_text(f->refinements[k].sym));
    for (int j = 0; j < f->refinements[k].nargs; j++) std::printf(" %s", symbol_text(f->ref_args[f->refinements[k].first_arg + j].sym));
  }
  std::printf("\nDESCRIPTION:\n\t%s is a native value.\n", word);
}

// A none or unset argument prints the summary. A word is looked up in the current context chain
// and described by what it holds. Any other value is printed molded.
Value* n_help(Value* r, Value* a, int) {
  const Value* v = &a[0];
  if (v->type == T_NONE || v->type == T_UNSET) {
    std::printf("KELVO 2 clone -- help\n  help word        show information about a word\n  help             this message\n"
                "  Type  help print  to try it.\n");
  } else if (is_any_word(v->type)) {
    const char* word = symbol_text(v->word.sym);
    // A null cell from the lookup means the word has no binding anywhere in the chain, which
    // prints undefined.
    Value* cell = lookup_in_chain(g_current, v->word.sym);
    if (!cell) std::printf("%s: undefined\n", word);
    else if (cell->type == T_NATIVE) print_help_for_native(word, cell->fn);
    else if (cell->type == T_FUNCTION) std::printf("%s is a function value.\n", word);
    else std::printf("%s is a %s value: %s\n", word, type_name(cell->type), mold_value(cell).c_str());
  } else {
    std::printf("%s\n", mold_value(v).c_str());
  }
  // Output is flushed so the help text appears before any later output.
  std::fflush(stdout);
  return ret_none(r);
}

// Each row holds a name, a spec of arguments and refinements, and a handler. Several names share
// one handler.
const NativeRow rows[] = {
    {"alias", "word name", n_first_arg},
    {"secure", "'level", n_first_arg},
    {"protect", "value", n_first_arg},
    {"unprotect", "value", n_first_arg},
    {"encloak", "data key", n_first_arg},
    {"decloak", "data key", n_first_arg},
    {"path", "value selector", n_first_arg},
    {"trace", "mode /net /function", n_nothing},
    {"stats", "/pools /types /series /frames /recycle /evals /clear", n_nothing},
    {"recycle", "/off /on /torture", n_recycle},
    {"access-os", "field /set value", n_nothing},
    {"browse", "value /only", n_nothing},
    {"set-browser-path", "path", n_nothing},
    {"do-browser", "code", n_nothing},
    {"create-link", "source dest /start dir /note desc /args arg-str", n_nothing},
    {"input?", "", n_false},
    {"connected?", "", n_false},
    {"script?", "value", n_true},
    {"help", "'word", n_help},
};

}  // namespace

NATIVE_FAMILY(compat_natives_family, rows);
