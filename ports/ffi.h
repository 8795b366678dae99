// The foreign-function layer: library!, struct! and routine! records, shared
// by the files that make, read, mold and call them and by the evaluator's
// path and call code.
//
// A struct's bytes are laid out packed, in spec order, exactly as native
// code sees them; pointers (string and struct-pointer fields) take 8 bytes.
// The bytes of a pointer field are only ever written from the struct's own
// records (its owned text, the struct it refers to) or by native code, never
// from a binary a script supplies, so native code is never handed an
// address a script made up.
#pragma once
#include <cstdint>
#include <string>
#include "core/function.h"
#include "core/value.h"

// What a type block names, for struct fields and routine parameters.
enum FfiKind : uint8_t {
  FK_UNKNOWN = 0,  // any other name: an integer field, a parameter passed as 0
  FK_INTEGER,
  FK_CHAR,
  FK_LOGIC,
  FK_STRING,
  FK_DECIMAL,
  FK_PAIR,
  FK_STRUCT,
};

struct LibraryRec {
  void* handle;      // null once freed
  const char* name;  // as given to load/library
  int32_t flags;     // always 0 for libraries opened by load/library
};

struct StructField {
  int32_t sym;            // field name
  const char* type_text;  // the type as written ("integer!" when none was)
  uint8_t kind;
  bool inline_struct;     // a nested struct laid out in place; reads as an integer
  int32_t offset;
  int32_t size;
};

struct StructRec {
  int32_t nfields;
  StructField* fields;
  int32_t length;     // total bytes
  uint8_t* data;      // length bytes (at least one allocated)
  // Per field: the owned text of a string field, or the StructRec a struct
  // pointer field refers to; null when none.
  void** refs;
  // Per string field: the pointer last seen in the bytes, so text that
  // native code stored is copied in once, when it first appears.
  void** seen;
};

// The kind a type block names (its first value), and that name as text.
FfiKind ffi_kind_of_block(const Value* type_block, const char** name);

// A struct record from a spec block (fields: a word or lit-word followed by
// its type block); raises invalid-arg "struct!" when spec is not a block.
StructRec* new_struct(const Value* spec);
inline void set_struct_value(Value* v, StructRec* s) { set_none(v); v->type = T_STRUCT; v->ptr = s; }
inline StructRec* struct_of(const Value* v) { return (StructRec*)v->ptr; }

// After native code had the struct's bytes: text it stored in string fields
// is copied in, and struct pointers it replaced are forgotten (the bytes
// keep its pointer). Structs the fields refer to are brought in too.
void struct_sync_from_native(StructRec* s);

// The foreign-function layer's answers to the hooks (core/hooks.h).
void load_library_value(const Value* name, Value* out);
void call_routine(Value* out, Func* f, Value* slots, int count);
Value* make_routine_value(Value* r, Value* a, int count);
Value* make_struct_value(Value* r, Value* a, int count);
bool struct_get_field(const Value* st, int32_t sym, Value* out);
bool struct_set_field(const Value* st, int32_t sym, const Value* v);
bool struct_element(const Value* st, int n, Value* out);
void mold_struct_value(std::string& out, const Value* v);
