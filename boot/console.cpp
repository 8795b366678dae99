// The console loop and the command line: banner, options, running a script
// or a --do text under the console trap, and the interactive prompt.
#include "boot/console.h"
#include "boot/error_report.h"
#include "boot/line_editor.h"
#include "boot/version.h"
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "core/context.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/guard.h"
#include "loader/load.h"
#include "loader/mold.h"
#include "natives/native.h"

namespace {

// Evaluates a block under the console trap; an error is reported and the
// result becomes none. The exit signal is cleared afterwards so a stray
// break or return does not stop later lines. False when an error ended it.
bool eval_console(Value* out, const Value* block) {
  KelvoError error;
  bool failed = eval_guarded(out, block, STOP_ERRORS, &error) == ENDED_BY_ERROR;
  if (failed) report_error(error);
  g_exit_signal = EXIT_NONE;
  return !failed;
}

// Exit status of a script or --do text: a failure must not look like a
// success to the shell, make or a CI job.
int exit_status(bool succeeded) { return succeeded ? 0 : 1; }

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
  Value blk = load_text(text, &header, path);
  if (header.type == T_BLOCK) set_script_header(&header);
  Value out;
  return exit_status(eval_console(&out, &blk));
}

int run_do_text(const char* text) {
  Value blk = load_text(text);
  Value out;
  return exit_status(eval_console(&out, &blk));
}


bool read_plain_line(std::string& line) {
  std::fputs(">> ", stdout);
  std::fflush(stdout);
  char buf[8192];
  if (!std::fgets(buf, sizeof buf, stdin)) return false;
  line = buf;
  return true;
}

int console_loop() {
  bool interactive = isatty(0) && isatty(1);
  bool edited = interactive && open_line_editor();
  // Closed however the loop ends, a quit or halt included.
  struct CloseEditor {
    bool open;
    ~CloseEditor() {
      if (open) close_line_editor();
    }
  } close_editor{edited};
  std::string line;
  for (;;) {
    bool got = edited ? read_edited_line(line) : read_plain_line(line);
    if (!got) {
      if (interactive) std::fputc('\n', stdout);
      break;
    }
    if (line.empty() || line[0] == '\n') continue;
    Value blk = load_text(line);
    Value out;
    eval_console(&out, &blk);
    if (out.type != T_NONE && out.type != T_UNSET) {
      // Molding can run out of memory too; the console goes on.
      std::string m;
      try {
        with_memory_errors([&] { m = mold_for_echo(&out); });
        std::fputs("== ", stdout);
        std::fwrite(m.data(), 1, m.size(), stdout);
        std::fputc('\n', stdout);
      } catch (KelvoError& e) {
        report_script_error(e);
      }
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

namespace {

// What the command line asks for: options up to the script name (or the
// --do text); everything after that belongs to the script.
struct CommandLine {
  bool quiet = false;
  enum Action { CONSOLE, NOTHING, SCRIPT, DO_TEXT, VERSION, HELP } action = NOTHING;
  const char* target = nullptr;  // the script path or the --do text
  int first_arg = 0;             // argv index of the script's first argument
};

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine cl;
  if (argc <= 1) {
    cl.action = CommandLine::CONSOLE;
    return cl;
  }
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    auto take = [&](CommandLine::Action action, int at) {
      cl.action = action;
      cl.target = argv[at];
      cl.first_arg = at + 1;
    };
    if (a[0] != '-') {
      take(CommandLine::SCRIPT, i);
      break;
    }
    if (!std::strcmp(a, "-s") || !std::strcmp(a, "--do")) {
      if (i + 1 < argc) take(a[1] == 's' ? CommandLine::SCRIPT : CommandLine::DO_TEXT, i + 1);
      break;
    }
    if (!std::strcmp(a, "-q") || !std::strcmp(a, "--quiet")) cl.quiet = true;
    else if (!std::strcmp(a, "-v") || !std::strcmp(a, "--version")) { cl.action = CommandLine::VERSION; break; }
    else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) { cl.action = CommandLine::HELP; break; }
  }
  return cl;
}

// The script's arguments, its file and the quiet flag, where scripts look
// for them: system/script/args, system/options/args, system/options/script
// and system/options/quiet.
void publish_command_line(const CommandLine& cl, int argc, char** argv) {
  Value args = make_block(argc > cl.first_arg ? argc - cl.first_arg : 1);
  for (int i = cl.first_arg; cl.first_arg > 0 && i < argc; i++) {
    Value arg = make_string(argv[i]);
    series_append_cell(args.ser, &arg);
  }
  Value* script = get_system_field("script");
  Value* options = get_system_field("options");
  if (script && script->type == T_OBJECT) context_set(script->ctx, intern_symbol("args"), &args);
  if (options && options->type == T_OBJECT) {
    Value copy;
    set_series(&copy, T_BLOCK, copy_series(args.ser, 0, args.ser->len));
    context_set(options->ctx, intern_symbol("args"), &copy);
    Value file;
    if (cl.action == CommandLine::SCRIPT) file = make_string(cl.target, T_FILE);
    else set_none(&file);
    context_set(options->ctx, intern_symbol("script"), &file);
    Value quiet;
    set_logic(&quiet, cl.quiet);
    context_set(options->ctx, intern_symbol("quiet"), &quiet);
  }
}

}  // namespace

int run_command_line(int argc, char** argv) {
  CommandLine cl = parse_command_line(argc, argv);
  if (!cl.quiet) {
    std::printf("KELVO 2 clone -- %s (%s)\n", kVersion, kBuildTag);
    std::fflush(stdout);
  }
  publish_command_line(cl, argc, argv);
  switch (cl.action) {
    case CommandLine::CONSOLE: return console_loop();
    case CommandLine::SCRIPT: return run_script(resolve_script_path(cl.target).c_str());
    case CommandLine::DO_TEXT: return run_do_text(cl.target);
    case CommandLine::VERSION:
      std::printf("KELVO/Rude %s (%s)\n", kVersion, kBuildTag);
      return 0;
    case CommandLine::HELP:
      std::printf("Usage: kelvo-view [options] [script]\n  -s file   run script\n  -q        quiet\n  --do code run code\n");
      return 0;
    case CommandLine::NOTHING: return 0;
  }
  return 0;
}
