// Randomized driver for the loader: random bytes and mutations of valid
// program texts go through load_text, and the mold of every loaded block is
// loaded again. Nothing may crash; errors (deep nesting) must be raised as
// language errors. The mold of a loaded text must also be stable: loading
// it again and molding gives the same text.
//
// Usage: fuzz-scan [seconds [seed]]. A crashing input is written to
// fuzz-scan-crash.bin in the current directory.
#include <gc.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/collector.h"
#include "core/error.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "loader/load.h"
#include "loader/mold.h"
#include "tests/fuzz/crash_handler.h"


namespace {

const char* const kCorpus[] = {
    "KELVO [title: \"demo\"] print 1 + 2",
    "a: 1 b: -2.5e-3 c: $1.005 d: -$2.50 e: 10x-20 f: 3x4.6 g: 1.2.3 h: 300.-5.7",
    "t: [1:30 -1:30:05.5 12:00AM 1:05PM 0:00:00.000000001]",
    "d: [1-Feb-2000 1/feb/2000 2000-02-01 2000-02-01/10:30+1:00 2000-02-01T10:30Z 5-March-2020/1:2:3.4-5:30]",
    "s: [\"a^\"b^^c^{^}^-^/^~^@^(41)^(line)^(zz)\" {br{ac}es ^} \"q\"} #\"a\" #\"\" #\"^\"\" #\"^(tab)\"]",
    "b: [#{1 2 AB} 64#{AQID} 64#\"YWJj\" 2#{0101} 16#{ff} #[true] #[none] #[foo] #FF8000 #abc]",
    "p: [a/b/3 :a/b 'a/b a/b: a//b obj/:key/'lit /local / // /1 'lit :get set: ' :]",
    "u: [http://example.com/x?y=1 me@example.com %dir/file.txt % <a href=\"x\"> < <= <>]",
    "f: func [x /ref y] [either x > 1 [print [x y]] [(x * 2)]] ; comment\n f 1",
    "[[[[]]]] (((()))) [1 ) 2] } 1st 1..2 #[unset] $ $abc + - .5 -.5 1.",
    "o: make object! [a: 1 b: \"two\" c: [3 4] d: none]",
    "x: {multi\nline\nstring\nwith \"quotes\" and {nested} braces}",
};

const char* const kFragments[] = {
    "[", "]", "(", ")", "{", "}", "\"", "^", "^(", "^(41)", "#", "#{", "#\"", "#[", "64#{", "64#\"", "2#{",
    "16#{", "<", ">", "$", "-$", "+", "-", ":", "/", "//", "'", "%", ".", "..", "x", "X", "e", "E", "e+",
    "AM", "pm", "Jan", "-feb-", "T", "Z", "://", "@", ";", "\n", " ", "\t", "\r", "0", "1", "12", "255",
    "99999999999999999999", "1e999", "1:", "2000-", "a", "word", "kelvo", "\0",
};

std::string g_current;  // the input being processed, for the crash report
long g_checked = 0;     // inputs that went through the stability check

extern "C" void on_crash(int sig) {
  int fd = open("fuzz-scan-crash.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ssize_t ignored = write(fd, g_current.data(), g_current.size());
    (void)ignored;
    close(fd);
  }
  const char msg[] = "fuzz-scan: crashed; input written to fuzz-scan-crash.bin\n";
  ssize_t ignored = write(2, msg, sizeof msg - 1);
  (void)ignored;
  _exit(128 + sig);
}

struct Fuzzer {
  std::mt19937_64 rng;
  explicit Fuzzer(uint64_t seed) : rng(seed) {}

  size_t below(size_t n) { return n ? (size_t)(rng() % n) : 0; }

  std::string random_bytes() {
    std::string s(below(200), '\0');
    bool printable = below(2);
    for (char& ch : s) ch = printable ? (char)(32 + below(95)) : (char)below(256);
    return s;
  }

  std::string fragment() {
    const char* f = kFragments[below(sizeof kFragments / sizeof *kFragments)];
    return *f ? std::string(f) : std::string(1, '\0');
  }

  std::string corpus() { return kCorpus[below(sizeof kCorpus / sizeof *kCorpus)]; }

  std::string mutate(std::string s) {
    int rounds = 1 + (int)below(8);
    for (int r = 0; r < rounds; r++) {
      size_t at = below(s.size() + 1);
      switch (below(7)) {
        case 0:
          if (!s.empty()) s[below(s.size())] = (char)below(256);
          break;
        case 1: s.insert(at, fragment()); break;
        case 2:
          if (!s.empty()) s.erase(below(s.size()), 1 + below(8));
          break;
        case 3: {  // duplicate a chunk
          if (s.empty()) break;
          size_t from = below(s.size());
          std::string chunk = s.substr(from, 1 + below(32));
          s.insert(at, chunk);
          break;
        }
        case 4: s.insert(at, corpus()); break;
        case 5: s.resize(below(s.size() + 1)); break;
        case 6: {  // a run of one fragment, sometimes long enough to nest deeply
          std::string f = fragment();
          size_t n = below(4) == 0 ? 20000 + below(100000) : 1 + below(40);
          std::string run;
          for (size_t k = 0; k < n && run.size() < (1u << 20); k++) run += f;
          s.insert(at, run);
          break;
        }
      }
      if (s.size() > (2u << 20)) s.resize(2u << 20);
    }
    return s;
  }

  std::string next() {
    switch (below(4)) {
      case 0: return random_bytes();
      case 1: return mutate(random_bytes());
      default: return mutate(corpus());
    }
  }
};

// Loads text; false when a language error (such as too deep nesting) was
// raised, which is an acceptable outcome.
bool try_load(const std::string& text, Value* out) {
  try {
    *out = load_text(text);
    return true;
  } catch (const KelvoError&) {
    return false;
  }
}

bool try_mold(const Value* v, std::string& out) {
  try {
    out = mold_value(v);
    return true;
  } catch (const KelvoError&) {
    return false;
  }
}

std::string escaped(const std::string& s) {
  std::string out;
  for (unsigned char ch : s) {
    if (ch >= 32 && ch < 127 && ch != '\\') out += (char)ch;
    else {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02x", ch);
      out += buf;
    }
  }
  return out;
}

std::string clipped(const std::string& s) {
  std::string e = escaped(s);
  return e.size() > 400 ? e.substr(0, 400) + "..." : e;
}

enum Outcome { kFine, kNotOneBlock, kUnstable };

// Word spellings have no escapes, so a word made from an odd token (such
// as "::1:", a set-word spelled ":1") cannot always be written back as the
// same word. Texts holding such words are exempt from the stability check;
// every other kind of value must read back as itself.
bool word_reads_back(const Value* v) {
  std::string m;
  Value back;
  if (!try_mold(v, m) || !try_load(m, &back)) return true;
  std::string again;
  return back.ser->len == 1 && back.ser->cells[0].type == v->type && try_mold(&back.ser->cells[0], again) &&
         again == m;
}

bool has_odd_word(const Value* v, int depth = 0) {
  if (depth > 200) return true;
  if (is_any_word(v->type) || is_any_path(v->type)) return !word_reads_back(v);
  if (v->type == T_BLOCK || v->type == T_PAREN) {
    for (int32_t k = 0; k < v->ser->len; k++)
      if (has_odd_word(&v->ser->cells[k], depth + 1)) return true;
  }
  return false;
}

// Loads the input, molds it, loads and molds that again, and checks that
// the mold read back molds to the same text.
Outcome check(const std::string& input, std::string* first = nullptr, std::string* second = nullptr) {
  Value blk, again, third;
  std::string m1, m2, m3, m4;
  if (!try_load(input, &blk) || !try_mold(&blk, m1)) return kFine;
  if (has_odd_word(&blk)) return kFine;
  g_checked++;
  if (!try_load(m1, &again) || !try_mold(&again, m2)) return kFine;
  if (again.ser->len != 1) {
    if (first) *first = m1;
    return kNotOneBlock;
  }
  if (!try_mold(&again.ser->cells[0], m3)) return kFine;
  if (try_load(m3, &third) && third.ser->len == 1 && try_mold(&third.ser->cells[0], m4) && m4 != m3) {
    if (first) *first = m3;
    if (second) *second = m4;
    return kUnstable;
  }
  return kFine;
}

// Shrinks a failing input by deleting chunks while the failure persists.
std::string minimize(std::string input, Outcome want) {
  for (size_t chunk = input.size() / 2; chunk >= 1; chunk /= 2) {
    for (size_t at = 0; at + chunk <= input.size();) {
      std::string shorter = input.substr(0, at) + input.substr(at + chunk);
      if (check(shorter) == want) input = shorter;
      else at += chunk;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  GC_INIT();
  start_collector_mode();
  double seconds = argc > 1 ? atof(argv[1]) : 4;
  uint64_t seed = argc > 2 ? strtoull(argv[2], nullptr, 10) : std::random_device{}();
  char base;
  set_stack_limit(&base, 4u << 20);
  install_crash_handler(on_crash);

  Fuzzer fz(seed);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    g_current = fz.next();
    runs++;
    std::string first, second;
    Outcome out = check(g_current, &first, &second);
    if (out == kFine) continue;
    std::string small = minimize(g_current, out);
    check(small, &first, &second);
    fprintf(stderr, "fuzz-scan: seed %llu: %s\n  input:  %s\n  mold:   %s\n  again:  %s\n",
            (unsigned long long)seed, out == kUnstable ? "mold is not stable" : "mold did not load as one block",
            clipped(small).c_str(), clipped(first).c_str(), clipped(second).c_str());
    return 1;
  }
  printf("fuzz-scan: %ld inputs, %ld checked for a stable mold, seed %llu\n", runs, g_checked,
         (unsigned long long)seed);
  return 0;
}
