// Reading and writing the face fields the window layer uses, with the
// defaults that apply when a field is missing or of another type, and the
// lookups of the layer's own objects (system/rude, screen-face, the focal
// face).
#pragma once
#include <cstdint>
#include <string>
#include "core/value.h"
#include "platform/window_system.h"

// The field of an object, or null when v is not an object or lacks it.
// Names are string literals: each one's symbol is kept by its address.
const Value* face_field(const Value* face, const char* name);
// Sets a field, adding it when missing. Nothing for a non-object.
void set_face_field(const Value* face, const char* name, const Value* v);
// The field when it is an object, else null.
const Value* face_object(const Value* face, const char* name);

// none and unset are false, a logic value is itself, all else is true.
bool truthy(const Value* v);
bool same_face(const Value* a, const Value* b);
bool pair_field(const Value* face, const char* name, int64_t* x, int64_t* y);
bool tuple_field(const Value* face, const char* name, Rgb* c);
// A word field compared without regard to case.
bool word_field_is(const Value* face, const char* name, const char* word);

// A face's text as bytes: strings and the other text types give their
// characters, none and unset nothing, anything else its formed text cut
// at 511 characters.
std::string face_text(const Value* face);
// The font the face's font object describes, for drawing and for controls.
FontSpec face_font_spec(const Value* face);

// system/rude when it is an object, else null; its screen-face likewise.
const Value* rude_object();
const Value* screen_face();
// Gives screen-face the size of the primary screen; start-up calls it after
// the boot scripts.
void store_screen_size();
// The pane of screen-face when it is a block, else null.
const Value* screen_pane();
bool in_screen_pane(const Value* face);
// Removes the first value of the pane that is the same object; its index
// (0-based) or -1.
int remove_from_screen_pane(const Value* face);
const Value* focal_face();

// Sizes read from faces are cut to this range, so arithmetic on them and
// the window system's int coordinates cannot overflow.
int clamp_coord(int64_t v);
