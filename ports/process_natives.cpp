// launch starts another copy of the interpreter on a script; run opens a
// file or url with the desktop's program for it (xdg-open). Both hand over
// an argument vector, never a command line for a shell, so quotes,
// semicolons or $(...) in a name are just part of the name.
#include <string>
#include <vector>
#include "core/error.h"
#include "core/series.h"
#include "loader/mold.h"
#include "natives/native.h"
#include "platform/process.h"

namespace {

// The text launch and run hand over: strings, files and urls from their
// position as written (file names are not converted), none as the empty
// text, anything else its form.
std::string handed_text(const Value* v) {
  if (is_any_string(v->type)) return std::string(value_bytes(v));
  if (v->type == T_NONE) return std::string();
  return form_value(v);
}

// launch/as-is hands the text over unquoted: it becomes several arguments,
// split at white space, with double quotes grouping (and removed). Nothing
// else in it has a meaning.
void split_arguments(const std::string& text, std::vector<std::string>& out) {
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(word);
}

// xdg-open reads an argument starting with "-" as an option; the same
// relative name with "./" in front is opened instead.
void open_with_desktop(const std::string& text) {
  spawn_detached({"xdg-open", !text.empty() && text[0] == '-' ? "./" + text : text});
}

Value* n_launch(Value* r, Value* a, int count) {
  std::string text = handed_text(&a[0]);
  std::string program = own_executable_path();
  if (program.empty()) program = "kelvo-view";
  std::vector<std::string> argv{program};
  if (refinement(a, count, "install").on) argv.push_back("-i");
  else if (refinement(a, count, "uninstall").on) argv.push_back("-u");
  if (!text.empty()) {
    argv.push_back("-s");
    if (refinement(a, count, "as-is").on) split_arguments(text, argv);
    else argv.push_back(text);
  }
  if (!spawn_detached(argv)) open_with_desktop(text.empty() ? program : text);
  if (refinement(a, count, "quit").on) throw KelvoQuit{0};
  return ret_none(r);
}

Value* n_run(Value* r, Value* a, int) {
  if (a[0].type != T_NONE) open_with_desktop(handed_text(&a[0]));
  return ret_none(r);
}

const NativeRow rows[] = {
    {"launch", "value /reboot /uninstall /link url /quit /secure-cmd /as-is /install", n_launch},
    {"run", "file /as suffix", n_run},
};

}  // namespace

NATIVE_FAMILY(process_natives_family, rows);
