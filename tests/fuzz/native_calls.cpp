// Random calls of every native and library function with values of every
// kind in every argument slot: odd types, refinements given or not, empty
// series and series at their tail, a function where a block is expected.
// A call may raise any language error; it must never crash, and it must
// never read argument slots past the ones it was given (the slots end at a
// page that cannot be read). The loops are capped with QX_LOOP_LIMIT so a
// call that would run forever ends, and each call has a time budget.
//
// Natives that reach outside the process (processes, the browser, windows,
// waiting) are left out; files are created and touched only inside a fresh
// temporary folder, which is the current folder while the driver runs.
//
// Usage: fuzz-native_calls [seconds [seed [extreme] [name...]]]: "extreme"
// adds huge numbers to the values, and names of natives leave them out. A
// failing call is printed with the seed and the call number that reproduce
// it.
#include <gc.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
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
#include "loader/load.h"
#include "tests/fuzz/crash_handler.h"

void set_stack_limit(char* base, size_t usable);

namespace {

// Each pool value is made by evaluating its text; the text also names it in
// a report.
const char* const kPool[] = {
    "none", "()", "true", "false", "0", "1", "-1", "3", "7", "64", "0.0", "-2.5", "3.7", "-1e-300",
    "#\"a\"", "#\"^@\"", "#\"^(FF)\"", "1.2.3", "255.255.255.0", "1.2.3.4.5.6.7.8.9.10", "3x4", "0x0", "-2x5",
    "\"\"", "\"abc\"", "next \"a b^/c\"", "tail \"abc\"", "\"ABC def\"", "#{}", "#{00FF10}", "tail #{0102}",
    "[]", "[1 2 3]", "[a \"b\" [c] #\"d\" 2.5]", "tail [1 2]", "next [1 2 3]", "[[1 2] [3 4]]", "[a: 1 b: 2]",
    "[x: 1 + 2]", "[a b c]", "'abc", "first [a:]", "first [:a]", "first ['a]", "/only", "/local",
    "first [(1 + 2)]", "first [a/b/c]", "first [a/b:]", "first [:a/b]", "first ['a/b]", "%fz-a.txt",
    "%fz-dir/", "%nothere.txt", "%\"\"", "http://127.0.0.1:1/x", "a@b.c", "#abc", "<a b=\"c\">",
    "make object! [a: 1 f: func [x] [x]]", "func [x] [x * 2]", ":add", ":append", "integer!", "block!",
    "function!", "object!", "image!", "string!", "try [1 / 0]", "1:02:03", "-0:00:01.5", "1-Jan-2000",
    "29-Feb-2024/10:00+2:00", "$1.50", "-$0.01", "make image! 3x2", "make image! 0x0", "charset \"abc\"",
    "open %fz-a.txt", "to-hash [a 1 b 2]",
    "do [b: copy [1 2 3] c: at b 3 clear b c]", "do [s: copy \"abcd\" t: at s 4 clear s t]",
    "do [b: copy [1] append/only b b b]", "do [o: make object! [a: 1] o/a: o o]",
    "do [b: copy [1 2] remove b b]", "reduce [:print :if 'x]", "make error! \"boom\"", "system/words/none",
};
// Numbers big enough to be taken as absurd sizes, counts and positions: the
// limits of those are checked by the resource driver, and here only when
// asked for ("extreme" after the seed).
const char* const kExtreme[] = {"1e300", "-1e300", "2147483647", "2147483648", "-2147483649",
                                "9223372036854775807", "-9223372036854775808", "1e18"};
std::vector<const char*> g_pool_texts;

// Natives whose effect leaves the process or waits for the outside world.
const char* const kLeftOut[] = {
    "wait", "launch", "run", "browse", "do-browser", "set-browser-path", "access-os", "create-link",
    "request-file", "local-request-file", "alert", "rude", "unview", "show", "hide", "do-events",
    "init-view-system", "layout", "stylize", "get-face", "set-face", "help", "?", "source", "about", "??",
};

std::vector<Value> g_pool;  // scanned by the collector (global new is collector memory)
std::vector<bool> g_pool_ok;
// Results of earlier calls join the pool in a few slots after the made
// values, so values only natives make (ports, errors, images, events) are
// passed on too.
const int kResultSlots = 8;
std::vector<std::string> g_result_labels(kResultSlots);
struct Callable {
  const char* name;
  Func* fn;
};
std::vector<Callable> g_callables;

char g_report[4096];  // the call being made, for the crash and time-out reports
// The real standard output and error; the natives' own output and
// diagnostics go to /dev/null.
int g_stdout = -1;
int g_stderr = 2;
char g_sandbox[64];

void write_err(const char* s) {
  ssize_t ignored = write(g_stderr, s, strlen(s));
  (void)ignored;
}

extern "C" void on_crash(int sig) {
  write_err(sig == SIGALRM ? "fuzz-native_calls: a call did not end in time\n" : "fuzz-native_calls: crashed\n");
  write_err(g_report);
  _exit(128 + sig);
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void make_sandbox() {
  std::strcpy(g_sandbox, "/tmp/kelvo-fuzz-XXXXXX");
  if (!mkdtemp(g_sandbox) || chdir(g_sandbox) != 0) {
    perror("fuzz-native_calls: sandbox");
    std::exit(2);
  }
}

void remove_sandbox() {
  if (chdir("/") == 0) nftw(g_sandbox, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// The files the pool's file values name, made again with each pool.
void refresh_files() {
  FILE* f = fopen("fz-a.txt", "w");
  if (f) {
    fputs("line one\nline two\n", f);
    fclose(f);
  }
  mkdir("fz-dir", 0755);
}

bool evaluate(const char* text, Value* out) {
  try {
    Value blk = load_text(text);
    do_block_current(out, &blk);
    return true;
  } catch (...) {
    return false;
  }
}

// Pool values are changed by the calls (cleared, appended to, closed), so
// the pool is made afresh every few calls.
void make_pool() {
  refresh_files();
  size_t n = g_pool_texts.size();
  g_pool.assign(n + kResultSlots, Value{});
  g_pool_ok.assign(n + kResultSlots, false);
  for (size_t k = 0; k < n; k++) g_pool_ok[k] = evaluate(g_pool_texts[k], &g_pool[k]);
  g_current = g_root;
  g_exit_signal = EXIT_NONE;
}

std::vector<std::string> g_left_out(std::begin(kLeftOut), std::end(kLeftOut));

void collect_callables() {
  for (int32_t k = 0; k < g_root->count; k++) {
    Value* v = &g_root->vals[k];
    if (!is_callable(v->type) || v->type == T_ROUTINE) continue;
    const char* name = symbol_text(g_root->syms[k]);
    bool left_out = false;
    for (auto& l : g_left_out) left_out |= l == name;
    if (!left_out) g_callables.push_back({name, v->fn});
  }
}

// Argument slots placed so that they end where an unreadable page begins.
struct GuardedSlots {
  char* base = nullptr;
  size_t page = 0;
  void init() {
    page = (size_t)sysconf(_SC_PAGESIZE);
    base = (char*)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED || mprotect(base + page, page, PROT_NONE) != 0) {
      perror("fuzz-native_calls: guard page");
      std::exit(2);
    }
    GC_add_roots(base, base + page);
  }
  Value* slots(int n) { return (Value*)(base + page) - n; }
};

struct Driver {
  std::mt19937_64 rng;
  GuardedSlots guard;
  long calls = 0, errors = 0;

  explicit Driver(uint64_t seed) : rng(seed) { guard.init(); }

  int below(int n) { return n > 0 ? (int)(rng() % (uint64_t)n) : 0; }

  int pick_pool() {
    for (;;) {
      int k = below((int)g_pool.size());
      if (g_pool_ok[k]) return k;
    }
  }

  const char* label(int k) {
    int n = (int)g_pool_texts.size();
    return k < n ? g_pool_texts[k] : g_result_labels[k - n].c_str();
  }

  // Keeps a result for later calls, unless it is text that could name a file
  // outside the sandbox or it is the root or system object.
  static bool names_outside(const Value* v) {
    if (!is_byte_series(v->type)) return false;
    std::string text((const char*)v->ser->bytes, (size_t)v->ser->len);
    return text.find('/') != std::string::npos || text.find("..") != std::string::npos ||
           text.find('~') != std::string::npos;
  }

  void keep_result(const Value* v, const char* name) {
    if (v->type == T_UNSET || names_outside(v)) return;
    if (v->type == T_BLOCK)
      for (int32_t k = 0; k < v->ser->len; k++)
        if (names_outside(&v->ser->cells[k])) return;
    if (v->type == T_OBJECT && (v->ctx == g_root || v->ctx->parent == nullptr)) return;
    Value* sys = context_get(g_root, intern_symbol("system"));
    if (v->type == T_OBJECT && sys && sys->type == T_OBJECT && v->ctx == sys->ctx) return;
    int k = below(kResultSlots);
    size_t at = g_pool_texts.size() + k;
    g_pool[at] = *v;
    g_pool_ok[at] = true;
    g_result_labels[k] = std::string("result of call ") + std::to_string(calls) + " " + name;
  }

  void describe(const Callable& c, const int* picks, const bool* given, uint64_t seed) {
    const Func* f = c.fn;
    int n = std::snprintf(g_report, sizeof g_report, "  seed %llu, call %ld: %s", (unsigned long long)seed, calls,
                          c.name);
    auto add = [&](const char* s) {
      if (n < (int)sizeof g_report - 1) n += std::snprintf(g_report + n, sizeof g_report - n, "%s", s);
    };
    for (int k = 0; k < f->nargs; k++) {
      add(" (");
      add(label(picks[k]));
      add(")");
    }
    for (int r = 0; r < f->nrefs; r++) {
      if (!given[r]) continue;
      add(" /");
      add(symbol_text(f->refinements[r].sym));
      for (int a = 0; a < f->refinements[r].nargs; a++) {
        add(" (");
        add(label(picks[f->refinements[r].slot + 1 + a]));
        add(")");
      }
    }
    add("\n");
  }

  void call_one(uint64_t seed) {
    const Callable& c = g_callables[below((int)g_callables.size())];
    Func* f = c.fn;
    int n = f->nslots;
    int picks[512];
    bool given[64] = {};
    Value* slots = guard.slots(n > 0 ? n : 1);
    for (int k = 0; k < n; k++) {
      picks[k] = pick_pool();
      slots[k] = g_pool[picks[k]];
    }
    for (int r = 0; r < f->nrefs; r++) {
      given[r] = below(3) == 0;
      int s = f->refinements[r].slot;
      if (given[r]) set_logic(&slots[s], true);
      else
        for (int a = 0; a <= f->refinements[r].nargs; a++) set_none(&slots[s + a]);
    }
    describe(c, picks, given, seed);
    Value out;
    alarm(10);
    try {
      call_function(&out, f, slots, n);
      keep_result(&out, c.name);
    } catch (const KelvoError&) {
      errors++;
    } catch (const KelvoThrow&) {
    } catch (const KelvoQuit&) {
    }
    alarm(0);
    g_current = g_root;
    g_exit_signal = EXIT_NONE;
    calls++;
  }
};

}  // namespace

int main(int argc, char** argv) {
  GC_INIT();
  start_collector_mode();
  double seconds = argc > 1 ? atof(argv[1]) : 4;
  uint64_t seed = argc > 2 ? strtoull(argv[2], nullptr, 10) : std::random_device{}();
  char base;
  set_stack_limit(&base, 4u << 20);
  g_pool_texts.assign(std::begin(kPool), std::end(kPool));
  for (int k = 3; k < argc; k++) {
    if (!std::strcmp(argv[k], "extreme")) g_pool_texts.insert(g_pool_texts.end(), std::begin(kExtreme), std::end(kExtreme));
    else g_left_out.push_back(argv[k]);
  }
  setenv("QX_LOOP_LIMIT", "50", 1);
  setenv("QX_SKIP_RUDE", "1", 1);
  g_stdout = dup(1);
  g_stderr = dup(2);
  int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
  make_sandbox();
  install_crash_handler(on_crash);
  try {
    boot_interpreter();
  } catch (const KelvoError& e) {
    dprintf(g_stderr, "fuzz-native_calls: boot failed: %s\n", e.id.c_str());
    return 1;
  }
  collect_callables();
  Driver d(seed);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    make_pool();
    for (int k = 0; k < 32; k++) d.call_one(seed);
  }
  remove_sandbox();
  std::fflush(stdout);
  dprintf(g_stdout, "fuzz-native_calls: %ld calls of %zu natives and functions (%ld raised errors), seed %llu\n",
          d.calls, g_callables.size(), d.errors, (unsigned long long)seed);
  return 0;
}
