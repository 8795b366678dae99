// Calls from the window layer into the language: actions, feel functions
// and iterated panes, each under its own trap, and the event objects they
// receive. An error is reported and the window keeps running; a quit or a
// throw that no handler caught is held until the pump is back in the
// interpreter's own code, so nothing unwinds through the window system.
#pragma once
#include "core/value.h"
#include "platform/window_system.h"

struct WindowRecord;

// The face's action: a function gets (face, none), a block is evaluated.
void action_call(const Value* face);
// The face's feel function name, called with args; out (optional) gets its
// result. True when the function exists and returned without an error.
bool feel_call(const Value* face, const char* name, const Value* args, int n, Value* out = nullptr);
// A function value called with args under the feel trap.
bool guarded_call(const Value* fn, const Value* args, int n, Value* out);

// A new event object.
void make_event(Value* out, const char* type, int64_t x, int64_t y, const Value* key, const Value* face,
                const Value* window, Modifiers m);
// The window face's detect on the event; true when the event is swallowed
// (detect failed or answered anything but an object).
bool window_detect(WindowRecord* w, const Value* event);
// The face's engage with (face, act, event); true when it completed.
bool engage(const Value* face, const char* act, const Value* event);

// True once a handler asked to leave (quit, or a throw nobody caught):
// later handlers are skipped until the pump rethrows it.
bool exit_pending();
void rethrow_pending_exit();
