// Datatype names, the one test that tells a port object from any other
// object, and a port's public fields; every layer that names types or
// recognises ports uses these.
#pragma once
#include "core/value.h"

// The datatype name of a type code, such as "integer!".
const char* type_name(int code);
// True for an object whose context holds __port set to true.
bool is_port(const Value* v);
// A port of one of the native kinds: its __kind is the word tcp, udp, file
// or console. Other ports (the mail and sound ports) are port-like objects.
bool is_native_port(const Value* v);
// The type code type? reports: T_PORT for ports, else the cell's type.
int value_type_code(const Value* v);
// The 45 public fields of a port object, in the order a port defines them
// and the molder writes them.
extern const char* const kPortFieldNames[45];
// The position of pass among them, which molded ports mask.
constexpr int kPortPassField = 4;
