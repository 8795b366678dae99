// Line editing through libedit, opened when a console starts on a terminal
// rather than linked: scripts and piped input never need it, and it brings
// three more libraries that every start would otherwise map and relocate.
#include "boot/line_editor.h"

#ifdef KELVO_HAVE_LIBEDIT
#include <histedit.h>
#include <cstdio>
#include "platform/shared_library.h"

namespace {

// Function pointers typed from the libedit declarations and filled by looking each export up at
// run time, so the program never links against libedit.
struct EditApi {
  decltype(&el_init) init;
  decltype(&el_set) set;
  decltype(&el_gets) gets;
  decltype(&el_end) end;
  decltype(&history_init) hist_init;
  decltype(&history) hist;
  decltype(&history_end) hist_end;
};

EditApi g_api;
EditLine* g_el = nullptr;
History* g_hist = nullptr;
HistEvent g_ev;

bool open_api() {
  void* lib = open_shared_library("libedit.so.2");
  // The && chain stops at the first missing export and returns false; pointers after it stay
  // unset.
  return find_export(lib, "el_init", &g_api.init) &&
         find_export(lib, "el_set", &g_api.set) &&
         find_export(lib, "el_gets", &g_api.gets) &&
         find_export(lib, "el_end", &g_api.end) &&
         find_export(lib, "history_init", &g_api.hist_init) &&
         find_export(lib, "history", &g_api.hist) &&
         find_export(lib, "history_end", &g_api.hist_end);
}

const char* prompt(EditLine*) { return ">> "; }

}  // namespace

bool open_line_editor() {
  // The library lookup runs once per process; a failed lookup is remembered and every later call
  // returns false at once.
  static const bool ready = open_api();
  if (!ready) return false;
  g_el = g_api.init("kelvo-view", stdin, stdout, stderr);
  g_hist = g_api.hist_init();
  // If only one of the two handles was created, close_line_editor ends that one and nulls both.
  if (!g_el || !g_hist) {
    close_line_editor();
    return false;
  }
  // History holds at most 1000 entries.
  g_api.hist(g_hist, &g_ev, H_SETSIZE, 1000);
  g_api.set(g_el, EL_EDITOR, "emacs");
  g_api.set(g_el, EL_EDITMODE, 1);
  g_api.set(g_el, EL_PROMPT, &prompt);
  g_api.set(g_el, EL_HIST, g_api.hist, g_hist);
  // Arrow keys in both the normal and the application cursor modes.
  g_api.set(g_el, EL_BIND, "\033[A", "ed-prev-history", nullptr);
  g_api.set(g_el, EL_BIND, "\033[B", "ed-next-history", nullptr);
  g_api.set(g_el, EL_BIND, "\033[C", "ed-next-char", nullptr);
  g_api.set(g_el, EL_BIND, "\033[D", "ed-prev-char", nullptr);
  g_api.set(g_el, EL_BIND, "\033OA", "ed-prev-history", nullptr);
  g_api.set(g_el, EL_BIND, "\033OB", "ed-next-history", nullptr);
  g_api.set(g_el, EL_BIND, "\033OC", "ed-next-char", nullptr);
  g_api.set(g_el, EL_BIND, "\033OD", "ed-prev-char", nullptr);
  return true;
}

bool read_edited_line(std::string& line) {
  int count = 0;
  const char* got = g_api.gets(g_el, &count);
  // A null result or a count of zero or less is taken as end of input, which ends the console
  // loop.
  if (!got || count <= 0) return false;
  line.assign(got, (size_t)count);
  // A line of one character, just the newline, is kept out of the history.
  if (line.size() > 1) g_api.hist(g_hist, &g_ev, H_ENTER, got);
  return true;
}

void close_line_editor() {
  if (g_hist) g_api.hist_end(g_hist);
  if (g_el) g_api.end(g_el);
  // Nulling the handles makes a second close do nothing.
  g_hist = nullptr;
  g_el = nullptr;
}

#else

// Built without libedit, the console always falls back to plain lines.
bool open_line_editor() { return false; }
bool read_edited_line(std::string&) { return false; }
void close_line_editor() {}

#endif
