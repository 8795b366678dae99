// routine! values: binding an exported function from a spec block, and the
// foreign call through libffi with the platform's C calling convention.
//
// Integer, char and logic parameters pass as 32-bit C ints, strings and
// structs as whole pointers. Every argument is checked and converted before
// the call, so a missing argument or one of a kind the parameter cannot take
// raises invalid-arg with the parameter's type and native code never runs
// with a value it was not declared to take.
#include <ffi.h>
#include <strings.h>
#include <cmath>
#include <cstring>
#include <string>
#include "core/error.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/func.h"
#include "loader/mold.h"
#include "natives/convert.h"
#include "natives/native.h"
#include "platform/shared_library.h"
#include "ports/ffi.h"

namespace {

const int kMaxParams = 16;
const uint8_t kNoReturn = 0xFF;

struct RoutineRec {
  LibraryRec* lib;
  void* entry;
  const char* name;
  int32_t nparams;
  uint8_t params[kMaxParams];
  uint8_t ret;               // an FfiKind, or kNoReturn
  StructRec* ret_struct;     // receives a returned struct's bytes; null when none
  ffi_cif cif;
  ffi_type* arg_types[kMaxParams];
};

ffi_type* ffi_type_for(uint8_t kind) {
  switch (kind) {
    case FK_STRING: case FK_STRUCT: return &ffi_type_pointer;
    case kNoReturn: return &ffi_type_void;
    default: return &ffi_type_sint32;
  }
}

const char* kind_type_name(uint8_t kind) {
  switch (kind) {
    case FK_CHAR: return "char!";
    case FK_LOGIC: return "logic!";
    case FK_STRING: return "string!";
    case FK_STRUCT: return "struct!";
    case FK_DECIMAL: return "decimal!";
    default: return "integer!";
  }
}

// A number argument as a 32-bit word: integers by their low 32 bits,
// decimals truncated, chars by code, logic as 1 or 0, none as 0.
bool int_word(const Value* v, int32_t* out) {
  switch (v->type) {
    case T_INTEGER: *out = (int32_t)(uint32_t)v->i; return true;
    case T_DECIMAL:
      if (!std::isfinite(v->d)) return false;
      *out = (int32_t)(uint32_t)(uint64_t)(int64_t)to_int64(v);
      return true;
    case T_CHAR: *out = v->c; return true;
    case T_LOGIC: *out = v->i ? 1 : 0; return true;
    case T_NONE: *out = 0; return true;
    default: return false;
  }
}

// The C text a string parameter receives: a string's own bytes from its
// position (byte buffers keep a NUL after the tail), an empty text for none,
// the form of anything else.
const char* text_arg(const Value* v) {
  if (is_any_string(v->type)) {
    Series* s = v->ser;
    int32_t at = v->pos < s->len ? v->pos : s->len;
    return (const char*)s->bytes + at;
  }
  if (v->type == T_NONE) return "";
  std::string f = form_value(v);
  return gc_strndup(f.data(), f.size());
}

void convert_result(Value* out, const RoutineRec* rr, ffi_arg raw) {
  switch (rr->ret) {
    case kNoReturn: set_unset(out); return;
    case FK_CHAR: set_char(out, (uint8_t)raw); return;
    case FK_LOGIC: set_logic(out, (int32_t)raw != 0); return;
    case FK_STRING: {
      const char* p = (const char*)(uintptr_t)raw;
      if (p) *out = make_string(p);
      else set_none(out);
      return;
    }
    case FK_STRUCT: {
      const void* p = (const void*)(uintptr_t)raw;
      if (!rr->ret_struct || !p) { set_none(out); return; }
      std::memcpy(rr->ret_struct->data, p, rr->ret_struct->length);
      struct_sync_from_native(rr->ret_struct);
      set_struct_value(out, rr->ret_struct);
      return;
    }
    default: set_integer(out, (int32_t)raw); return;
  }
}

// The parameter words of a routine spec, for the argument gathering that
// calls share with functions.
Value parameter_words(const Value* spec, RoutineRec* rr) {
  Value words = make_block();
  int32_t n = value_len(spec);
  const Value* c = value_cells(spec);
  for (int32_t i = 0; i < n; i++) {
    const Value* v = &c[i];
    bool has_block = i + 1 < n && c[i + 1].type == T_BLOCK;
    if (!has_block) continue;
    const char* name;
    if ((v->type == T_WORD || v->type == T_LIT_WORD) && rr->nparams < kMaxParams) {
      rr->params[rr->nparams++] = ffi_kind_of_block(&c[i + 1], &name);
      series_append_cell(words.ser, v);
      i++;
    } else if (v->type == T_SET_WORD && !strcasecmp(symbol_text(v->word.sym), "return")) {
      rr->ret = ffi_kind_of_block(&c[i + 1], &name);
      if (rr->ret == FK_STRUCT && value_len(&c[i + 1]) >= 2 && value_cells(&c[i + 1])[1].type == T_BLOCK)
        rr->ret_struct = new_struct(&value_cells(&c[i + 1])[1]);
      i++;
    }
  }
  return words;
}

}  // namespace

// make routine! spec library name
Value* make_routine_value(Value* r, Value* a, int count) {
  Slots slots{a, count};
  const Value* spec = slots.at(1);
  const Value* lib = slots.at(2);
  const Value* name = slots.at(3);
  if (lib->type != T_LIBRARY || !((LibraryRec*)lib->ptr)->handle) raise_error("invalid-arg", "library!");
  if (spec->type != T_BLOCK) raise_error("invalid-arg", "routine!");
  LibraryRec* lr = (LibraryRec*)lib->ptr;
  std::string fname = is_any_string(name->type) ? std::string(value_bytes(name)) : form_value(name);
  void* entry = shared_library_symbol(lr->handle, fname.c_str());
  if (!entry) raise_error("cannot-open", fname.c_str());

  RoutineRec* rr = (RoutineRec*)gc_alloc(sizeof(RoutineRec));
  rr->lib = lr;
  rr->entry = entry;
  rr->name = gc_strdup(fname.c_str());
  rr->ret = kNoReturn;
  Value words = parameter_words(spec, rr);
  for (int i = 0; i < rr->nparams; i++) rr->arg_types[i] = ffi_type_for(rr->params[i]);
  if (ffi_prep_cif(&rr->cif, FFI_DEFAULT_ABI, rr->nparams, ffi_type_for(rr->ret), rr->arg_types) != FFI_OK)
    raise_error("invalid-arg", "routine!");

  Func* f = make_native_record(&words, nullptr);
  f->routine = true;
  f->routine_data = rr;
  f->spec = *spec;
  set_func_value(r, f);
  return r;
}

void call_routine(Value* out, Func* f, Value* slots, int count) {
  RoutineRec* rr = (RoutineRec*)f->routine_data;
  // A routine of a freed library would jump into unmapped code.
  if (!rr->lib->handle) raise_error("invalid-arg", "library!");
  int32_t words[kMaxParams];
  void* pointers[kMaxParams];
  void* values[kMaxParams];
  StructRec* passed[kMaxParams];
  int npassed = 0;
  for (int i = 0; i < rr->nparams; i++) {
    static const Value none{};
    const Value* v = i < count ? &slots[i] : &none;
    uint8_t kind = rr->params[i];
    if (kind == FK_DECIMAL || v->type == T_UNSET) raise_error("invalid-arg", kind_type_name(kind));
    switch (kind) {
      case FK_INTEGER: case FK_CHAR: case FK_LOGIC:
        if (!int_word(v, &words[i])) raise_error("invalid-arg", kind_type_name(kind));
        values[i] = &words[i];
        break;
      case FK_STRING:
        pointers[i] = (void*)text_arg(v);
        values[i] = &pointers[i];
        break;
      case FK_STRUCT:
        if (v->type == T_STRUCT) {
          pointers[i] = struct_of(v)->data;
          passed[npassed++] = struct_of(v);
        } else if (v->type == T_NONE) {
          pointers[i] = nullptr;
        } else {
          raise_error("invalid-arg", "struct!");
        }
        values[i] = &pointers[i];
        break;
      default:
        words[i] = 0;
        values[i] = &words[i];
        break;
    }
  }
  ffi_arg raw = 0;
  ffi_call(&rr->cif, FFI_FN(rr->entry), &raw, values);
  for (int i = 0; i < npassed; i++) struct_sync_from_native(passed[i]);
  convert_result(out, rr, raw);
}
