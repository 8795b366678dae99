// The console loop and the command line: banner, options, running a script
// or a --do text under the console trap, and the interactive prompt.
#include "boot/console.h"
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "loader/load.h"
#include "loader/mold.h"
#include "natives/native.h"

#ifdef KELVO_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace {

const char* kVersion = "2.7.8.3.1";
const char* kBuildTag = "divo22-2026-11-14";

// Evaluates a block under the console trap; an error is reported and the
// result becomes none. The exit signal is cleared afterwards so a stray
// break or return does not stop later lines.
void eval_guarded(Value* out, const Value* block) {
  Context* saved = g_current;
  try {
    do_block_current(out, block);
  } catch (KelvoError&) {
    g_current = saved;
    g_last_error.pending = false;
    report_script_error();
    set_none(out);
  }
  g_exit_signal = 0;
}

void set_script_header(const Value* header) {
  Value* script = get_system_field("script");
  if (!script || script->type != T_OBJECT || header->type != T_BLOCK) return;
  static const int32_t title_sym = intern_symbol("title");
  Value title = make_string("Untitled");
  for (int32_t i = header->pos; i + 1 < header->ser->len; i++) {
    const Value* w = &header->ser->cells[i];
    if (w->type == T_SET_WORD && same_word(w->word.sym, title_sym)) {
      const Value* t = &header->ser->cells[i + 1];
      if (t->type == T_STRING || t->type == T_FILE || t->type == T_URL) title = *t;
      break;
    }
  }
  context_set(script->ctx, intern_symbol("header"), header);
  context_set(script->ctx, title_sym, &title);
}

int run_script(const char* path) {
  std::string text;
  if (!read_whole_file(path, text)) raise_error("cannot-open", path);
  // An executable script's "#!" line is for the shell, not for us.
  if (text.compare(0, 2, "#!") == 0) {
    size_t nl = text.find('\n');
    text.erase(0, nl == std::string::npos ? text.size() : nl);
  }
  Value header;
  Value blk = load_text(text, &header);
  if (header.type == T_BLOCK) set_script_header(&header);
  Value out;
  eval_guarded(&out, &blk);
  return 0;
}

int run_do_text(const char* text) {
  Value blk = load_text(text);
  Value out;
  eval_guarded(&out, &blk);
  return 0;
}

bool read_console_line(std::string& line, bool interactive) {
#ifdef KELVO_HAVE_LIBEDIT
  if (interactive) {
    char* got = readline(">> ");
    if (!got) return false;
    line = got;
    if (*got) add_history(got);
    free(got);
    line += '\n';
    return true;
  }
#endif
  std::fputs(">> ", stdout);
  std::fflush(stdout);
  char buf[8192];
  if (!std::fgets(buf, sizeof buf, stdin)) return false;
  line = buf;
  return true;
}

int console_loop() {
  bool interactive = isatty(0) && isatty(1);
  std::string line;
  while (read_console_line(line, interactive)) {
    if (line.empty() || line[0] == '\n') continue;
    Value blk = load_text(line);
    Value out;
    eval_guarded(&out, &blk);
    if (out.type != T_NONE && out.type != T_UNSET) {
      std::string m = mold_value(&out);
      std::fputs("== ", stdout);
      std::fwrite(m.data(), 1, m.size(), stdout);
      std::fputc('\n', stdout);
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int run_command_line(int argc, char** argv) {
  std::printf("KELVO 2 clone -- %s (%s)\n", kVersion, kBuildTag);
  std::fflush(stdout);
  if (argc <= 1) return console_loop();
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (a[0] != '-') return run_script(resolve_script_path(a).c_str());
    if (!std::strcmp(a, "-s")) {
      if (i + 1 >= argc) return 0;
      return run_script(resolve_script_path(argv[i + 1]).c_str());
    }
    if (!std::strcmp(a, "--do")) {
      if (i + 1 >= argc) return 0;
      return run_do_text(argv[i + 1]);
    }
    if (!std::strcmp(a, "-v") || !std::strcmp(a, "--version")) {
      std::printf("KELVO/Rude %s (%s)\n", kVersion, kBuildTag);
      return 0;
    }
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::printf("Usage: kelvo-view [options] [script]\n  -s file   run script\n  -q        quiet\n  --do code run code\n");
      return 0;
    }
  }
  return 0;
}
