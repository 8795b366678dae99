// The hook record: how code reaches the layers that may be built after it
// (the image codecs, the file system and protocol clients, the socket,
// sound and mail ports, the foreign-function layer, the window layer).
// boot/hooks.cpp fills it, once, with every layer this program is built
// with; a null field means that layer is not built, and its caller does
// what the system does without it.
//
// Adding a hook: a field here saying what it answers, a call site that
// tests it for null, and one line in boot/hooks.cpp naming the function
// that answers it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "core/value.h"

struct Func;

struct Hooks {
  // ---- load and save --------------------------------------------------------
  // True with *out set to an image! when the bytes are an image (including
  // the blank image of the header fallback).
  bool (*decode_image_value)(const uint8_t* data, size_t n, Value* out);
  bool (*load_sound_value)(const uint8_t* data, size_t n, Value* out);
  // A block of file! names for a directory path ending in "/".
  bool (*read_directory_value)(const std::string& path, Value* out);
  bool (*fetch_url_text)(const Value* url, std::string& out);
  void (*load_library_value)(const Value* name, Value* out);
  // The PNG file for an image! value; false when it cannot be encoded.
  bool (*encode_image_png)(const Value* image, std::string& out);

  // ---- series natives on ports ------------------------------------------------
  // Each answers false for a value that is not one of its ports, and the
  // series native then treats it as a plain object.
  // first: accepts a connection on a listening tcp port, raises
  // invalid-action "first" on any other native port.
  bool (*port_first)(const Value* port, Value* out);
  // length? of any port object (0 for all but file ports).
  bool (*port_length)(const Value* port, Value* out);
  // copy reads from the port; part is the /part argument, or null.
  bool (*port_copy)(const Value* port, const Value* part, Value* out);
  // insert (and append) write the value; the result is the port, or none
  // when the bytes could not be written.
  bool (*port_insert)(const Value* port, const Value* value, Value* out);

  // ---- foreign functions ------------------------------------------------------
  // The foreign call of a routine! value, with its gathered argument slots.
  void (*call_routine)(Value* out, Func* f, Value* slots, int count);
  // make routine! and make struct!.
  Value* (*make_routine_value)(Value* r, Value* a, int count);
  Value* (*make_struct_value)(Value* r, Value* a, int count);
  // A struct field by name (case-insensitive); false when there is no such
  // field.
  bool (*struct_get_field)(const Value* st, int32_t sym, Value* out);
  bool (*struct_set_field)(const Value* st, int32_t sym, const Value* v);
  // first ... third of a struct! value: element n (0, 1 or 2).
  bool (*struct_element)(const Value* st, int n, Value* out);
  void (*mold_struct_value)(std::string& out, const Value* v);

  // ---- windows ----------------------------------------------------------------
  // to image! of a face: the face rendered into an image.
  bool (*render_face_image)(const Value* face, Value* out);
  // The event pump that wait runs. pump(false) handles every window event
  // already queued and returns; pump(true) runs the event loop of `wait []`:
  // a pending modal pop-up's loop, or else until no window is left. Both
  // answer whether any window is still open.
  bool (*window_pump)(bool run_loop);

  // ---- series -----------------------------------------------------------------
  // insert's work on a block, paren or any-string target: dup copies of what
  // value contributes at the target's position; the position after them.
  // The library's append runs it without a call of the native.
  int32_t (*insert_into)(const Value* target, const Value* value, bool only, int64_t dup);
};

extern const Hooks g_hooks;
