// Resource driver: calls the library's functions and natives with extreme
// sizes, counts, steps and positions (and their refinements switched on at
// random) under a small collector heap and a cap on the address space.
// Every call must end in a value or a language error: a crash, an abort or
// a call running longer than the hang limit is a failure, reported with
// the expression that caused it.
//
// Usage: fuzz-resources [seconds [seed]]; fuzz-resources --list prints the
// functions it calls. The failing expression is also written to
// fuzz-resources-crash.txt in the current directory.
#include <fcntl.h>
#include <gc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "boot/boot.h"
#include "core/collector.h"
#include "core/context.h"
#include "core/datatypes.h"
#include "core/error.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "eval/guard.h"
#include "loader/load.h"
#include "loader/mold.h"
#include "tests/fuzz/crash_handler.h"

void set_stack_limit(char* base, size_t usable);  // eval/eval.cpp

namespace {

// Functions that reach outside the process (files, network, processes,
// windows, the terminal), end it, or wait on purpose. The driver is about
// sizes, not about what the outside world does.
const char* const kOutside[] = {
    "quit", "q", "halt", "wait", "input", "ask", "confirm", "read", "write", "save", "load", "do", "open",
    "close", "delete", "rename", "make-dir", "change-dir", "call", "launch", "run", "browse", "view", "unview",
    "show", "hide", "alert", "request", "request-file", "request-dir", "request-color", "request-text",
    "sound", "free", "load-library", "set-env", "echo", "print", "prin", "probe", "read-io", "write-io",
    "do-events", "update", "send", "import", "script?", "list-dir", "dir", "ls", "cd", "pwd", "rm", "mkdir",
    "what", "help", "source", "about", "license", "usage", "query", "set-modes", "get-modes", "inform",
    "layout", "center-face", "focus", "unfocus", "do-face", "flash", "emailer", "editor", "desktop",
    "install", "upgrade", "recycle", "stats", "secure", "trace", "dump-face", "dump-obj", "view-face",
    "access-os", "create-link", "set-browser-path", "do-browser", "local-request-file", "rude",
    "init-view-system", "?", "??", "protect", "unprotect",
};

// Argument texts, weighted toward the numbers where size arithmetic
// breaks: around 0, around 2^30, 2^31 and 2^32, and the 64-bit extremes.
const char* const kNumbers[] = {
    "0", "1", "-1", "2", "3", "7", "-7", "255", "256", "65536", "1073741823", "1073741824", "2147483647",
    "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296", "9223372036854775807",
    "-9223372036854775808", "1e300", "-1e300", "1.5", "-0.5", "2147483647.0", "1e10", "0.0",
};
const char* const kPairs[] = {
    "0x0", "1x1", "-1x-1", "3x2", "2147483647x2147483647", "100000x100000", "16384x16384", "16385x1",
    "-2147483648x1", "9223372036854775807x9223372036854775807", "1x-9223372036854775808",
};
const char* const kOthers[] = {
    "copy []", "copy [1 2 3 4 5]", "copy [a b c a b c]", "copy \"\"", "copy \"abcdef\"", "copy \"Hello World\"",
    "copy #{}", "copy #{0102030405}", "tail copy [1 2 3]", "next copy \"abc\"", "copy [[1 2] [3 [4]] \"x\"]",
    "(make image! 3x2)", "(make image! 0x0)", "copy %no-such-l18-file.txt", "copy <tag>", "#issue", "none",
    "true", "false", "#\"a\"", "1.2.3", "1.2.3.4.5.6.7.8.9.10", "'word", "$1.50", "10:00", "1-Jan-2000",
    "(make object! [a: 1 b: [2]])", "(charset \"abc\")", "integer!", "block!", "(func [x] [x])",
    "compress \"abc\"", "copy/deep [[[[[]]]]]", "(to-paren [1 2])", "'a/b/c", "(skip copy [1 2 3] 2)",
};

std::string g_expr;  // the expression being evaluated, for the reports
int g_report_fd = 2;  // standard error as it was before the diagnostics went quiet

void report(const char* what) {
  int fd = open("fuzz-resources-crash.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ssize_t ignored = write(fd, g_expr.data(), g_expr.size());
    (void)ignored;
    close(fd);
  }
  std::string msg = std::string("fuzz-resources: ") + what + ": " + g_expr + "\n";
  ssize_t ignored = write(g_report_fd, msg.data(), msg.size());
  (void)ignored;
}

extern "C" void on_crash(int sig) {
  report(sig == SIGALRM ? "hung" : "crashed");
  _exit(128 + sig);
}

// A parameter: the datatype names its spec allows (empty: any), whether
// it is taken literally, and its name.
struct Param {
  std::vector<std::string> types;
  bool literal = false;
  std::string name;
};

struct Callee {
  std::string name;
  std::vector<Param> args;
  std::vector<std::pair<std::string, std::vector<Param>>> refinements;
};

// The parameters as the function's spec block lists them.
Callee read_callee(const std::string& name, const Value* spec) {
  Callee c{name, {}, {}};
  std::vector<Param>* into = &c.args;
  if (spec->type != T_BLOCK) return c;
  for (int32_t k = spec->pos; k < spec->ser->len; k++) {
    const Value* v = &spec->ser->cells[k];
    if (v->type == T_REFINEMENT) {
      std::string ref = symbol_text(v->word.sym);
      if (ref == "local") break;
      c.refinements.push_back({ref, {}});
      into = &c.refinements.back().second;
    } else if (v->type == T_WORD || v->type == T_LIT_WORD || v->type == T_GET_WORD) {
      into->push_back({{}, v->type == T_LIT_WORD, symbol_text(v->word.sym)});
    } else if (v->type == T_BLOCK && !into->empty()) {
      for (int32_t t = 0; t < v->ser->len; t++)
        if (is_any_word(v->ser->cells[t].type)) into->back().types.push_back(symbol_text(v->ser->cells[t].word.sym));
    }
  }
  return c;
}

// Every function of the root context the driver may call.
std::vector<Callee> callees() {
  std::set<std::string> outside(std::begin(kOutside), std::end(kOutside));
  std::vector<Callee> out;
  for (int32_t i = 0; i < g_root->count; i++) {
    const Value* v = &g_root->vals[i];
    if (!is_callable(v->type) || v->type == T_ROUTINE || !v->fn) continue;
    std::string name = symbol_text(g_root->syms[i]);
    if (outside.count(name) || name.compare(0, 7, "request") == 0) continue;
    out.push_back(read_callee(name, &v->fn->spec));
  }
  return out;
}

// Whether a value of type code t fits the datatype named in a spec.
bool fits(int t, const std::string& name) {
  auto any = [&](std::initializer_list<int> codes) {
    for (int c : codes)
      if (c == t) return true;
    return false;
  };
  if (name == "any-type!") return true;
  if (name == "number!") return any({T_INTEGER, T_DECIMAL});
  if (name == "any-string!") return any({T_STRING, T_FILE, T_URL, T_EMAIL, T_ISSUE, T_TAG});
  if (name == "series!") return any({T_STRING, T_FILE, T_URL, T_EMAIL, T_ISSUE, T_TAG, T_BINARY, T_BLOCK, T_PAREN, T_IMAGE});
  if (name == "any-block!") return any({T_BLOCK, T_PAREN, T_PATH, T_SET_PATH, T_GET_PATH, T_LIT_PATH});
  if (name == "any-word!") return any({T_WORD, T_SET_WORD, T_GET_WORD, T_LIT_WORD, T_REFINEMENT});
  if (name == "any-function!") return any({T_FUNCTION, T_NATIVE, T_OP});
  for (int c = 0; c < T_COUNT; c++)
    if (name == type_name(c)) return c == t;
  return true;  // a name the driver does not know: let anything through
}

struct Argument {
  std::string text;
  int type;
  int weight;
};

// The argument texts with the type each evaluates to.
std::vector<Argument> arguments() {
  std::vector<Argument> out;
  auto add = [&](const char* text, int weight) {
    try {
      Value blk = load_text(text), v;
      do_block_current(&v, &blk);
      out.push_back({text, value_type_code(&v), weight});
    } catch (const KelvoError&) {
    }
  };
  for (const char* t : kNumbers) add(t, 3);
  for (const char* t : kPairs) add(t, 2);
  for (const char* t : kOthers) add(t, 1);
  return out;
}

// Words a literal parameter (the word of forall, repeat ...) is given;
// the expression sets them afresh first.
const char* const kLiteralWords[] = {"fz-block", "fz-string", "fz-binary"};
const char* const kPrelude = "fz-block: copy [1 2 3 4 5] fz-string: copy \"abcdef\" fz-binary: copy #{010203} ";

struct Fuzzer {
  std::mt19937_64 rng;
  std::vector<Argument> pool;
  explicit Fuzzer(uint64_t seed) : rng(seed), pool(arguments()) {}
  size_t below(size_t n) { return n ? (size_t)(rng() % n) : 0; }

  std::string argument(const Param& p) {
    if (p.literal) return kLiteralWords[below(3)];
    // Most specs name no types; the name then says what the argument is
    // for, most of the time.
    std::vector<std::string> types = p.types;
    if (types.empty() && below(4) != 0) {
      static const std::set<std::string> series = {"series", "set", "set1", "set2", "data", "block", "string",
                                                   "target", "source", "value", "image"};
      static const std::set<std::string> counts = {"size", "count", "length", "width", "skip", "offset", "index",
                                                   "range", "pos", "part", "number", "bits", "limit", "n"};
      if (series.count(p.name)) types = {"series!"};
      else if (counts.count(p.name)) types = {"number!", "pair!"};
    }
    std::vector<const Argument*> fit;
    int total = 0;
    for (const Argument& a : pool) {
      bool ok = types.empty();
      for (const std::string& t : types) ok = ok || fits(a.type, t);
      if (ok) fit.push_back(&a), total += a.weight;
    }
    if (fit.empty()) return "none";
    int r = (int)below(total);
    for (const Argument* a : fit)
      if ((r -= a->weight) < 0) return a->text;
    return fit.back()->text;
  }

  std::string call(const Callee& c) {
    std::string path = c.name, args;
    for (const Param& p : c.args) args += " " + argument(p);
    for (const auto& [name, params] : c.refinements) {
      if (below(3) != 0) continue;
      path += "/" + name;
      for (const Param& p : params) args += " " + argument(p);
    }
    return kPrelude + path + args;
  }
};

// Evaluates the text and molds the result; language errors and throws
// are expected outcomes.
void evaluate(const std::string& text) {
  try {
    Value blk = load_text(text), out;
    if (eval_guarded(&out, &blk, STOP_ERRORS | STOP_THROWS) == ENDED_NORMALLY) {
      std::string m = mold_value(&out);
      (void)m;
    }
  } catch (const KelvoError&) {
  }
  g_exit_signal = EXIT_NONE;
}

}  // namespace

int main(int argc, char** argv) {
  GC_INIT();
  // The heap cap makes large requests fail quickly, as they would for a
  // user on a smaller machine; the address-space cap keeps memory taken
  // outside the collector (decoders, the C library) from growing unseen.
  GC_set_max_heap_size(192u << 20);
  rlimit as = {3ul << 30, 3ul << 30};
  setrlimit(RLIMIT_AS, &as);
  setenv("QX_LOOP_LIMIT", "2000", 1);
  setenv("QX_SKIP_RUDE", "1", 1);
  start_collector_mode();
  bool list = argc > 1 && !std::strcmp(argv[1], "--list");
  double seconds = argc > 1 && !list ? atof(argv[1]) : 4;
  uint64_t seed = argc > 2 ? strtoull(argv[2], nullptr, 10) : std::random_device{}();
  char base;
  set_stack_limit(&base, 4u << 20);
  install_crash_handler(on_crash);
  // Error traces and printed output of the calls are noise here.
  g_report_fd = dup(2);
  if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stderr)) return 2;

  g_expr = "(boot)";
  boot_interpreter();
  std::vector<Callee> all = callees();
  if (list) {
    for (const Callee& c : all) printf("%s\n", c.name.c_str());
    return 0;
  }

  Fuzzer fz(seed);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  bool verbose = getenv("FUZZ_VERBOSE") != nullptr;
  while (std::chrono::steady_clock::now() < deadline) {
    g_expr = fz.call(all[fz.below(all.size())]);
    runs++;
    if (verbose) dprintf(g_report_fd, "%s\n", g_expr.c_str());
    alarm(20);
    evaluate(g_expr);
    alarm(0);
  }
  dprintf(g_report_fd, "fuzz-resources: %ld calls of %zu functions, seed %llu\n", runs, all.size(), (unsigned long long)seed);
  return 0;
}
