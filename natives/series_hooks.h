// Hooks through which the series natives hand port objects (and structs)
// to the layers that own them. They are weak: a build without the port or
// foreign-function layer still links, and the series natives then treat
// ports as plain objects. Each hook returns false when it did not handle
// the value, and the native falls back to its ordinary behaviour.
#pragma once
#include "core/value.h"

// first on a port object (accepting a connection on a listening port).
bool port_first(const Value* port, Value* out) __attribute__((weak));
// length? of a port object.
bool port_length(const Value* port, Value* out) __attribute__((weak));
// insert on any object: native ports, mail ports and sound ports; the
// layer returns false for objects that are none of these.
bool port_insert(const Value* target, const Value* value, Value* out) __attribute__((weak));
// copy on a port object; part is the /part argument, or null without /part.
bool port_copy(const Value* port, const Value* part, Value* out) __attribute__((weak));
// first ... third of a struct! value: element n (0, 1 or 2).
bool struct_element(const Value* st, int n, Value* out) __attribute__((weak));
