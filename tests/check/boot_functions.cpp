// Checks every function the boot scripts define for words it could share
// with its caller by accident. Library functions are called from code whose
// words have any names (item, out, tail...), recursively and nested in each
// other, so a function body must:
//   - set only its own words: a set-word, a loop word or a set target that is
//     not an argument, a refinement, a local, a use word or an object field
//     writes whatever word of that spelling the caller's context chain holds;
//   - in a function that runs with its caller's context current (the
//     transparent attribute), read no word that would be looked up there,
//     and declare no use words there, since those would hide the caller's
//     words from the blocks the caller passes in;
//   - not call a native or function that one of its own arguments,
//     refinements or locals hides (a refinement /case makes case [...] read
//     the flag and leave the block unevaluated).
// The body is walked as the evaluator would walk it, with the arity of every
// function it calls. A fixture of faulty functions is checked first, so a
// check that stopped finding anything fails too. Prints each finding and
// exits 1 when there is any.
#include <gc.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "boot/boot.h"
#include "core/collector.h"
#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "eval/objects.h"
#include "loader/load.h"

void set_stack_limit(char* base, size_t usable);

namespace {

std::vector<std::string> g_findings;

bool spelled(const Value* v, const char* text) {
  return is_any_word(v->type) && same_word(v->word.sym, intern_symbol(text));
}

// The words a block may set besides its function's own: enclosing use words,
// parameters of enclosing function literals, fields of an object spec.
struct Scope {
  std::vector<int32_t> folds;
  std::vector<int32_t> hiders;  // parameters named like a global function
  bool transparent = false;
  bool knows(int32_t sym) const {
    for (int32_t f : folds)
      if (f == symbol_fold(sym)) return true;
    return false;
  }
};

void add_parameter(int32_t sym, Scope& sc) {
  sc.folds.push_back(symbol_fold(sym));
  Value* global = context_get(g_root, sym);
  if (global && is_callable(global->type)) sc.hiders.push_back(symbol_fold(sym));
}

void add_parameters(const Func* f, Scope& sc) {
  for (int k = 0; k < f->nargs; k++) add_parameter(f->args[k].sym, sc);
  for (int k = 0; k < f->nrefs; k++) add_parameter(f->refinements[k].sym, sc);
  for (int k = 0; k < f->nref_args; k++) add_parameter(f->ref_args[k].sym, sc);
  for (int k = 0; k < f->nlocals; k++) add_parameter(f->locals[k], sc);
}

struct Walker {
  std::string where;  // the function being checked, for the report
  const Scope* scope = nullptr;
  int32_t last_hider = -1;  // set when the last word walked was a hiding parameter

  void report(const std::string& what) {
    std::string line = where + ": " + what;
    for (auto& f : g_findings)
      if (f == line) return;
    g_findings.push_back(line);
  }

  // A word bound to a context other than the root belongs to a function,
  // a use-free binding or an object: the function knows what it sets.
  bool own_word(const Value* w) const {
    if (w->word.bind && w->word.bind != g_root) return true;
    return scope->knows(w->word.sym);
  }

  bool is_hider(const Value* w) const {
    for (int32_t h : scope->hiders)
      if (h == symbol_fold(w->word.sym)) return true;
    return false;
  }

  void check_target(const Value* w, const char* kind) {
    if (!is_any_word(w->type)) return;
    // A function body binds its words, set-words and get-words, never its
    // lit-words: set 'x looks x up from the current context, which in a
    // transparent function is the caller's.
    if (w->type == T_LIT_WORD && !w->word.bind && scope->transparent) {
      report(std::string(kind) + " '" + symbol_text(w->word.sym) + "' is looked up in the caller's context");
      return;
    }
    if (own_word(w)) return;
    report(std::string(kind) + " '" + symbol_text(w->word.sym) + "' is not an argument, a local or a use word");
  }

  void check_targets(const Value* v, const char* kind) {
    if (v->type == T_BLOCK) {
      for (int32_t k = v->pos; k < v->ser->len; k++) check_target(&v->ser->cells[k], kind);
    } else {
      check_target(v, kind);
    }
  }

  // The function a word calls, or null for a value.
  Func* callee(const Value* w) {
    if (w->word.bind && w->word.bind != g_root) {
      Value* cell = lookup_word(w);
      return cell && is_callable(cell->type) ? cell->fn : nullptr;
    }
    if (scope->knows(w->word.sym)) return nullptr;
    Value* cell = context_get(g_root, w->word.sym);
    return cell && is_callable(cell->type) ? cell->fn : nullptr;
  }

  bool is_infix(const Value* v) {
    if (v->type != T_WORD || own_word(v)) return false;
    Value* cell = context_get(g_root, v->word.sym);
    return cell && cell->type == T_NATIVE && cell->fn->infix;
  }

  void read_word(const Value* w) {
    if (!scope->transparent || w->word.bind || scope->knows(w->word.sym)) return;
    report(std::string("reads '") + symbol_text(w->word.sym) + "' from the caller's context");
  }

  void code(Series* s) {
    int32_t i = 0;
    while (i < s->len) {
      expression(s, i);
      if (last_hider >= 0 && i < s->len && does_nothing(&s->cells[i]))
        report(std::string("'") + symbol_text(last_hider) + "' hides the function of that name");
    }
  }

  // A statement whose value is dropped and that does nothing: after a
  // parameter named like a function, a sign that the function was meant.
  bool does_nothing(const Value* v) {
    if (v->type == T_WORD) return !callee(v);
    return v->type != T_PAREN && v->type != T_SET_WORD && v->type != T_SET_PATH && is_inert(v->type);
  }

  void expression(Series* s, int32_t& i) {
    value(s, i);
    while (i < s->len && is_infix(&s->cells[i])) {
      i++;
      value(s, i);
    }
  }

  void value(Series* s, int32_t& i) {
    if (i >= s->len) return;
    const Value* v = &s->cells[i++];
    last_hider = -1;
    switch (v->type) {
      case T_SET_WORD:
        check_target(v, "set-word");
        expression(s, i);
        return;
      case T_WORD:
      case T_GET_WORD: {
        read_word(v);
        Func* f = v->type == T_WORD ? callee(v) : nullptr;
        if (f) call(f, nullptr, s, i);
        else if (is_hider(v)) last_hider = v->word.sym;
        return;
      }
      case T_PATH: {
        const Value* head = &v->ser->cells[0];
        if (v->ser->len == 0 || head->type != T_WORD) return;
        read_word(head);
        if (Func* f = callee(head)) call(f, v->ser, s, i);
        return;
      }
      case T_SET_PATH:
        expression(s, i);
        return;
      case T_PAREN:
      case T_BLOCK:
        // A block may be data or code; walked as code, data merely yields
        // no findings.
        code(v->ser);
        return;
      default:
        return;
    }
  }

  // Gathers the arguments of a call the way the evaluator does; the
  // function makers, object makers, use and the loops get their blocks
  // read for what they bind.
  void call(Func* f, Series* path, Series* s, int32_t& i) {
    const char* name = f->name >= 0 ? symbol_text(f->name) : "";
    auto at = [&](int k) -> const Value* { return i + k < s->len ? &s->cells[i + k] : nullptr; };
    if (!std::strcmp(name, "func") || !std::strcmp(name, "has") || !std::strcmp(name, "function") ||
        !std::strcmp(name, "does")) {
      int n = !std::strcmp(name, "does") ? 1 : !std::strcmp(name, "function") ? 3 : 2;
      const Value* spec = n > 1 ? at(0) : nullptr;
      const Value* locals = n == 3 ? at(1) : !std::strcmp(name, "has") ? at(0) : nullptr;
      const Value* body = at(n - 1);
      if (body && body->type == T_BLOCK) {
        nested_function(spec && spec->type == T_BLOCK && strcmp(name, "has") ? spec : nullptr,
                        locals && locals->type == T_BLOCK ? locals : nullptr, body);
        i += n;
        return;
      }
    }
    if (!std::strcmp(name, "make") && at(0) && spelled(at(0), "function!") && at(1) && at(2) &&
        at(1)->type == T_BLOCK && at(2)->type == T_BLOCK) {
      nested_function(at(1), nullptr, at(2));
      i += 3;
      if (at(0) && (at(0)->type == T_PAREN || spelled(at(0), "make"))) expression(s, i);
      return;
    }
    if ((!std::strcmp(name, "context") || !std::strcmp(name, "object") || !std::strcmp(name, "construct")) && at(0) &&
        at(0)->type == T_BLOCK) {
      object_spec(at(0)->ser);
      i++;
      return;
    }
    if ((!std::strcmp(name, "make") || !std::strcmp(name, "with")) && at(0) && at(1) && at(1)->type == T_BLOCK &&
        !spelled(at(0), "block!") && !spelled(at(0), "string!")) {
      expression(s, i);
      if (i < s->len && s->cells[i].type == T_BLOCK) object_spec(s->cells[i++].ser);
      return;
    }
    if (!std::strcmp(name, "use") && at(0) && at(1) && at(0)->type == T_BLOCK && at(1)->type == T_BLOCK) {
      if (scope->transparent) report("use in a function that runs in its caller's context hides the caller's words");
      Scope inner = *scope;
      for (int32_t k = 0; k < at(0)->ser->len; k++)
        if (at(0)->ser->cells[k].type == T_WORD) inner.folds.push_back(symbol_fold(at(0)->ser->cells[k].word.sym));
      const Scope* outer = scope;
      scope = &inner;
      code(at(1)->ser);
      scope = outer;
      i += 2;
      return;
    }
    static const char* const kLoops[] = {"foreach", "remove-each", "repeat", "for", "forall", "forskip"};
    bool loop = false;
    for (const char* l : kLoops) loop |= !std::strcmp(name, l);
    if (!std::strcmp(name, "set") && at(0) && (at(0)->type == T_LIT_WORD || at(0)->type == T_BLOCK))
      check_targets(at(0), "set target");
    for (int k = 0; k < f->nargs; k++) {
      if (f->args[k].kind == P_NORMAL) {
        expression(s, i);
      } else if (i < s->len) {
        if (k == 0 && loop) check_targets(&s->cells[i], "loop word");
        i++;
      }
    }
    if (path) {
      for (int32_t k = 1; k < path->len; k++) {
        const Value* r = &path->cells[k];
        if (r->type != T_WORD) continue;
        for (int j = 0; j < f->nrefs; j++)
          if (f->refinements[j].sym == r->word.sym)
            for (int a = 0; a < f->refinements[j].nargs; a++) expression(s, i);
      }
    }
    while (i < s->len && s->cells[i].type == T_REFINEMENT) {
      int found = -1;
      for (int j = 0; j < f->nrefs; j++)
        if (f->refinements[j].sym == s->cells[i].word.sym) found = j;
      if (found < 0) break;
      i++;
      for (int a = 0; a < f->refinements[found].nargs; a++) {
        if (f->ref_args[f->refinements[found].first_arg + a].kind == P_NORMAL) expression(s, i);
        else if (i < s->len) i++;
      }
    }
  }

  void object_spec(Series* spec) {
    Scope inner = *scope;
    for (int32_t k = 0; k < spec->len; k++)
      if (spec->cells[k].type == T_SET_WORD) inner.folds.push_back(symbol_fold(spec->cells[k].word.sym));
    const Scope* outer = scope;
    scope = &inner;
    code(spec);
    scope = outer;
  }

  // A function literal inside a body: its own parameters are its words, and
  // it runs in its own context unless its spec says otherwise.
  void nested_function(const Value* spec, const Value* locals, const Value* body) {
    Func tmp{};
    Scope inner = *scope;
    inner.hiders.clear();
    if (spec) {
      read_spec(&tmp, spec);
      add_parameters(&tmp, inner);
    }
    inner.transparent = tmp.transparent;
    if (locals)
      for (int32_t k = 0; k < locals->ser->len; k++)
        if (is_any_word(locals->ser->cells[k].type)) inner.folds.push_back(symbol_fold(locals->ser->cells[k].word.sym));
    const Scope* outer = scope;
    scope = &inner;
    code(body->ser);
    scope = outer;
  }
};

void check_function(const std::string& name, Func* f) {
  if (f->body.type != T_BLOCK) return;
  Scope sc;
  add_parameters(f, sc);
  sc.transparent = f->transparent;
  Walker w;
  w.where = name;
  w.scope = &sc;
  w.code(f->body.ser);
}

// Every function reachable from the root context through object fields.
void visit(Context* c, const std::string& prefix, std::set<const void*>& seen, int depth) {
  if (depth > 8 || !seen.insert(c).second) return;
  for (int32_t k = 0; k < c->count; k++) {
    Value* v = &c->vals[k];
    std::string name = prefix + symbol_text(c->syms[k]);
    if (v->type == T_FUNCTION && seen.insert(v->fn).second) check_function(name, v->fn);
    else if (v->type == T_OBJECT) visit(v->ctx, name + "/", seen, depth + 1);
  }
}

// Each function here has one fault that the check must report.
const char kFixture[] = R"(
    loop-word: func [b] [foreach item b [print item]]
    set-word: func [x] [out: x + 1]
    set-target: func [[transparent] b /local r] [set 'r do b]
    use-word: func [[transparent] b] [use [out] [out: do b]]
    hides: func [s /case] [case [case [uppercase s] true [s]]]
    nested: func [] [does [len: 1]]
)";

const char* const kFixtureFindings[] = {
    "loop-word: loop word 'item' is not an argument, a local or a use word",
    "set-word: set-word 'out' is not an argument, a local or a use word",
    "set-target: set target 'r' is looked up in the caller's context",
    "use-word: use in a function that runs in its caller's context hides the caller's words",
    "hides: 'case' hides the function of that name",
    "nested: set-word 'len' is not an argument, a local or a use word",
};

bool fixture_found_everything() {
  Value spec = load_text(kFixture);
  Value obj;
  make_object(&obj, &spec);
  std::set<const void*> seen;
  visit(obj.ctx, "", seen, 0);
  bool ok = g_findings.size() == sizeof kFixtureFindings / sizeof *kFixtureFindings;
  for (const char* want : kFixtureFindings) {
    bool found = false;
    for (auto& f : g_findings) found |= f == want;
    if (!found) std::printf("the check no longer reports: %s\n", want);
    ok &= found;
  }
  if (!ok)
    for (auto& f : g_findings) std::printf("fixture finding: %s\n", f.c_str());
  g_findings.clear();
  return ok;
}

}  // namespace

int main() {
  GC_INIT();
  start_collector_mode();
  char base;
  set_stack_limit(&base, 4u << 20);
  try {
    boot_interpreter();
  } catch (const KelvoError& e) {
    report_script_error(e);
    return 1;
  }
  if (!fixture_found_everything()) return 1;
  // The styles and the layout dialect are read on first use; check them too.
  Value read_library = load_text("ctx-rude/need-library");
  Value ignored;
  do_block_current(&ignored, &read_library);
  std::set<const void*> seen;
  seen.insert(g_root);
  // The root itself is reached as system/words; start from its entries.
  for (int32_t k = 0; k < g_root->count; k++) {
    Value* v = &g_root->vals[k];
    std::string name = symbol_text(g_root->syms[k]);
    if (v->type == T_FUNCTION && seen.insert(v->fn).second) check_function(name, v->fn);
    else if (v->type == T_OBJECT) visit(v->ctx, name + "/", seen, 1);
  }
  for (auto& f : g_findings) std::printf("%s\n", f.c_str());
  if (!g_findings.empty()) {
    std::printf("%zu findings in the boot functions\n", g_findings.size());
    return 1;
  }
  std::printf("boot functions: nothing found\n");
  return 0;
}
