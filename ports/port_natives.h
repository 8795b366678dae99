// Port natives defined outside ports/port_natives.cpp, where the family's
// table collects them.
#pragma once
#include <string>
#include "core/value.h"

Value* n_open(Value* r, Value* a, int count);
Value* n_wait(Value* r, Value* a, int count);

// The series natives' hooks on ports (core/hooks.h).
bool port_first(const Value* port, Value* out);
bool port_length(const Value* port, Value* out);
bool port_copy(const Value* port, const Value* part, Value* out);
bool port_insert(const Value* port, const Value* value, Value* out);
// The file name a block or object spec names when its scheme is file (given
// or implied); false for specs of other schemes and other values.
bool spec_file_name(const Value* spec, std::string& name);
// read of a dns:// url: the name's address as text, the host name for an
// empty name, none when it does not resolve. False for other urls.
bool dns_read(const Value* url, Value* out);
