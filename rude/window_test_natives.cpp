// window-test: drives the headless window system from scripts, the way a
// user drives a desktop. It takes a block of commands: input is queued and
// handled by one pump at the end of the block (or at each `pump`), and the
// result is what the last query in the block answered.
//
//   window face       the window later commands act on (default: the newest)
//   with [ctrl shift alt]   modifier keys held for the following input
//   down up move click POINT   left button at a point of the client area
//   leave              the pointer leaves the window
//   key KEY            a char, or a word: left f1 page-up backspace enter ...
//   type "text"        one key per character
//   close   resize SIZE   what the title bar's buttons and borders do
//   pump   wait MS     handle queued input; serve windows for a time
//   redraw   sync      invalidate the whole window; paint and wait for the display
//   hold               leave the input queued so far for a later pump
//   answer FILES       what the next file dialog returns (none: cancel)
// Queries: windows, controls, snapshot, messages, dialog, focus, clock.
// On a display, only window, with, pump, wait, hold, focus, clock, redraw and
// sync work.
#include <cctype>
#include <cstring>
#include <string>
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "core/image.h"
#include "natives/native.h"
#include "rude/headless_windows.h"
#include "rude/effect_block.h"
#include "rude/event_pump.h"
#include "rude/face_fields.h"
#include "rude/window_view.h"

namespace {

struct Driver {
  WinHandle win = nullptr;
  Modifiers mods;
  bool queued = false;
  Value result;
};

WinHandle newest_window() {
  for (WindowRecord* w = g_rude.registry; w; w = w->next)
    if (w->win) return w->win;
  return nullptr;
}

void append(Value* block, const Value& v) { series_append_cell(block->ser, &v); }
Value word(const char* w) { return make_word(w); }
Value logic(bool b) { Value v; set_logic(&v, b); return v; }
Value pair(int64_t x, int64_t y) { Value v; set_pair(&v, x, y); return v; }

const char* kind_name(int kind) {
  static const char* const names[] = {"drawn", "button", "field", "area", "check", "radio", "slider", "progress"};
  return kind >= 0 && kind < 8 ? names[kind] : "?";
}

// A key by its value: letters type themselves, a few chars and words name
// the keys the window layer knows, anything else only types its text.
void queue_key(Driver& d, const Value* k) {
  if (k->type == T_CHAR) {
    unsigned char c = k->c;
    switch (c) {
      case 8: headless_key(KEY_BACKSPACE, d.mods, ""); return;
      case 9: headless_key(KEY_TAB, d.mods, "\t"); return;
      case 13: headless_key(KEY_ENTER, d.mods, ""); return;
      case 27: headless_key(KEY_ESCAPE, d.mods, ""); return;
    }
    // With Ctrl held a key types nothing.
    std::string text = d.mods.control ? "" : std::string(1, (char)c);
    if (std::isalpha(c)) headless_key((Key)(KEY_LETTER_A + std::toupper(c) - 'A'), d.mods, text);
    else headless_key(KEY_OTHER, d.mods, text);
    return;
  }
  if (k->type != T_WORD) raise_error("invalid-arg", "window-test key");
  static const char* const names[] = {"backspace", "tab", "enter", "escape", "page-up", "page-down", "end", "home",
                                      "left", "up", "right", "down", "insert", "delete"};
  for (int i = 0; i < 14; i++)
    if (word_is(k, names[i])) { headless_key((Key)(KEY_BACKSPACE + i), d.mods, ""); return; }
  const char* s = symbol_text(k->word.sym);
  if ((s[0] == 'f' || s[0] == 'F') && std::atoi(s + 1) >= 1 && std::atoi(s + 1) <= 12) {
    headless_key((Key)(KEY_F1 + std::atoi(s + 1) - 1), d.mods, "");
    return;
  }
  raise_error("invalid-arg", s);
}

Value windows_query() {
  Value out = make_block();
  for (WindowRecord* w = g_rude.registry; w; w = w->next) {
    if (!w->win) continue;
    HeadlessWindowInfo info = headless_window_info(w->win);
    Value row = make_block();
    append(&row, make_string(info.title));
    append(&row, logic(info.visible));
    append(&row, pair(info.w, info.h));
    append(&out, row);
  }
  return out;
}

Value controls_query(WinHandle win) {
  Value out = make_block();
  WindowRecord* w = window_record_of(win);
  for (ControlRecord* c = w ? w->controls : nullptr; c; c = c->next) {
    Value row = make_block();
    append(&row, word(kind_name(c->kind)));
    if (c->win) {
      HeadlessWindowInfo info = headless_window_info(c->win);
      append(&row, pair(info.x, info.y));
      append(&row, pair(info.w, info.h));
      append(&row, make_string(ws().get_text(c->win)));
      append(&row, logic(ws().get_check(c->win)));
    }
    append(&out, row);
  }
  return out;
}

Value dialog_query() {
  const FileDialogRequest* req = headless_last_file_dialog();
  Value out = make_block();
  if (!req) return out;
  append(&out, make_string(req->title));
  append(&out, make_string(req->initial_dir));
  append(&out, make_string(req->initial_file));
  Value filters = make_block();
  for (auto& f : req->filters) {
    append(&filters, make_string(f.first));
    append(&filters, make_string(f.second));
  }
  append(&out, filters);
  append(&out, word(req->save ? "save" : "open"));
  append(&out, word(req->multiple ? "multiple" : "single"));
  return out;
}

Value focus_query() {
  ControlRecord* c = control_record_of(ws().focus());
  if (c) return c->face;
  Value none;
  set_none(&none);
  return none;
}

void pump(Driver& d) {
  d.queued = false;
  pump_window_events();
}

Value* n_window_test(Value* r, Value* a, int) {
  bool headless = std::strcmp(ws().name, "headless") == 0;
  Value cmds = a[0];
  if (cmds.type != T_BLOCK) raise_error("invalid-arg", "window-test");
  Driver d;
  set_none(&d.result);
  d.win = newest_window();
  Series* blk = cmds.ser;
  for (int32_t i = cmds.pos; i < blk->len;) {
    Value c = blk->cells[i++];
    if (c.type != T_WORD) raise_error("invalid-arg", "window-test");
    const char* cmd = symbol_text(c.word.sym);
    // On a real display only the pumps work: input comes from the user.
    static const char* const anywhere[] = {"window", "with", "pump", "wait", "hold", "focus", "clock", "redraw", "sync"};
    bool allowed = headless;
    for (const char* name : anywhere) allowed = allowed || word_is(&c, name);
    if (!allowed) raise_error("invalid-arg", cmd);
    // Arguments are expressions, evaluated as a function's would be.
    auto arg = [&](int type) -> Value {
      if (i >= blk->len) raise_error("invalid-arg", cmd);
      Value x;
      do_next(&x, blk, i);
      if (type >= 0 && x.type != type) raise_error("invalid-arg", cmd);
      return x;
    };
    auto literal = [&]() -> Value {
      if (i >= blk->len) raise_error("invalid-arg", cmd);
      return blk->cells[i++];
    };
    auto mouse = [&](MouseAct act) {
      Value p = arg(-1);
      if (p.type != T_PAIR) raise_error("invalid-arg", cmd);
      headless_mouse(d.win, act, clamp_coord(p.xy.x), clamp_coord(p.xy.y), d.mods);
      d.queued = true;
    };
    if (word_is(&c, "window")) {
      Value f = arg(-1);
      WindowRecord* w = f.type == T_OBJECT ? find_window_record(f.ctx) : nullptr;
      if (!w || !w->win) raise_error("invalid-arg", "window-test window");
      d.win = w->win;
    } else if (word_is(&c, "with")) {
      Value m = literal();
      if (m.type != T_BLOCK) raise_error("invalid-arg", cmd);
      d.mods = Modifiers();
      for (int32_t k = 0; k < value_len(&m); k++) {
        const Value* mw = &value_cells(&m)[k];
        if (word_is(mw, "ctrl")) d.mods.control = true;
        else if (word_is(mw, "shift")) d.mods.shift = true;
        else if (word_is(mw, "alt")) d.mods.alt = true;
      }
    } else if (word_is(&c, "down")) {
      mouse(MOUSE_DOWN);
    } else if (word_is(&c, "up")) {
      mouse(MOUSE_UP);
    } else if (word_is(&c, "move")) {
      mouse(MOUSE_MOVE);
    } else if (word_is(&c, "click")) {
      Value p = arg(-1);
      if (p.type != T_PAIR) raise_error("invalid-arg", cmd);
      headless_mouse(d.win, MOUSE_DOWN, clamp_coord(p.xy.x), clamp_coord(p.xy.y), d.mods);
      headless_mouse(d.win, MOUSE_UP, clamp_coord(p.xy.x), clamp_coord(p.xy.y), d.mods);
      d.queued = true;
    } else if (word_is(&c, "leave")) {
      headless_mouse(d.win, MOUSE_LEAVE, -1, -1, d.mods);
      d.queued = true;
    } else if (word_is(&c, "key")) {
      Value k = literal();
      queue_key(d, &k);
      d.queued = true;
    } else if (word_is(&c, "type")) {
      Value s = arg(T_STRING);
      for (char ch : value_bytes(&s)) {
        Value k;
        set_char(&k, (uint8_t)ch);
        queue_key(d, &k);
      }
      d.queued = true;
    } else if (word_is(&c, "close")) {
      headless_close(d.win);
      d.queued = true;
    } else if (word_is(&c, "resize")) {
      Value p = arg(T_PAIR);
      headless_resize(d.win, clamp_coord(p.xy.x), clamp_coord(p.xy.y));
      d.queued = true;
    } else if (word_is(&c, "redraw")) {
      if (d.win) ws().invalidate(d.win);
    } else if (word_is(&c, "sync")) {
      pump(d);
      ws().flush();
    } else if (word_is(&c, "hold")) {
      d.queued = false;
    } else if (word_is(&c, "pump")) {
      pump(d);
    } else if (word_is(&c, "wait")) {
      Value ms = arg(T_INTEGER);
      d.queued = false;
      pump_windows_for(ms.i);
    } else if (word_is(&c, "answer")) {
      Value files = arg(-1);
      std::vector<std::string> paths;
      if (files.type == T_BLOCK)
        for (int32_t k = 0; k < value_len(&files); k++) paths.emplace_back(value_bytes(&value_cells(&files)[k]));
      headless_answer_file_dialog(files.type == T_BLOCK, paths);
    } else if (word_is(&c, "windows")) {
      pump(d);
      d.result = windows_query();
    } else if (word_is(&c, "controls")) {
      pump(d);
      d.result = controls_query(d.win);
    } else if (word_is(&c, "snapshot")) {
      pump(d);
      ImageBuf* img = d.win ? headless_snapshot(d.win) : nullptr;
      if (img) set_image(&d.result, img);
      else set_none(&d.result);
    } else if (word_is(&c, "messages")) {
      d.result = make_block();
      for (const std::string& m : headless_take_messages()) append(&d.result, make_string(m));
    } else if (word_is(&c, "dialog")) {
      d.result = dialog_query();
    } else if (word_is(&c, "focus")) {
      pump(d);
      d.result = focus_query();
    } else if (word_is(&c, "clock")) {
      set_integer(&d.result, ws().now_ms());
    } else {
      raise_error("invalid-arg", cmd);
    }
  }
  if (d.queued) pump(d);
  return ret_value(r, &d.result);
}

const NativeRow rows[] = {
    {"window-test", "commands [block!]", n_window_test},
};

}  // namespace

NATIVE_FAMILY(window_test_natives_family, rows);
