// struct! values: laying out fields from a spec block, reading and writing
// fields through paths, first/second/third, and molding. The byte image is
// what routines hand to native code.
#include <strings.h>
#include <cstring>
#include <string>
#include <vector>
#include "core/datatypes.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/symbols.h"
#include "loader/mold.h"
#include "natives/convert.h"
#include "natives/native.h"
#include "ports/ffi.h"

namespace {

struct KindName {
  const char* name;
  FfiKind kind;
};
// Several spellings map to each kind and are matched without regard to case; a name not listed
// gives FK_UNKNOWN, which new_struct lays out and accesses as an integer.
const KindName kKindNames[] = {
    {"integer!", FK_INTEGER}, {"integer", FK_INTEGER}, {"int", FK_INTEGER},   {"long", FK_INTEGER},
    {"int32", FK_INTEGER},    {"word", FK_INTEGER},    {"char!", FK_CHAR},    {"char", FK_CHAR},
    {"byte", FK_CHAR},        {"int8", FK_CHAR},       {"logic!", FK_LOGIC},  {"logic", FK_LOGIC},
    {"bool", FK_LOGIC},       {"boolean", FK_LOGIC},   {"string!", FK_STRING}, {"string", FK_STRING},
    {"file!", FK_STRING},     {"c-string", FK_STRING}, {"decimal!", FK_DECIMAL}, {"decimal", FK_DECIMAL},
    {"float", FK_DECIMAL},    {"double", FK_DECIMAL},  {"pair!", FK_PAIR},    {"pair", FK_PAIR},
    {"struct!", FK_STRUCT},   {"struct", FK_STRUCT},
};

// String and struct fields hold a raw pointer in the byte image, so their width follows the
// platform: 8 bytes on a 64-bit build, 4 on a 32-bit one.
const int kPointerSize = (int)sizeof(void*);

// No padding or alignment is ever added, so offsets are plain running sums. For example, [a
// [char!] b [integer!]] puts b at offset 1 and gives a length of 5. FK_UNKNOWN takes the default 4
// bytes.
int kind_size(FfiKind k) {
  switch (k) {
    case FK_CHAR: return 1;
    case FK_DECIMAL: case FK_PAIR: return 8;
    case FK_STRING: case FK_STRUCT: return kPointerSize;
    default: return 4;
  }
}

// Fields are a word or lit-word directly followed by a block.
bool is_field_at(const Value* cells, int32_t i, int32_t n) {
  // Callers step past the type block (i++) after a match; a word with no block after it is skipped
  // and takes no space.
  return i + 1 < n && (cells[i].type == T_WORD || cells[i].type == T_LIT_WORD) && cells[i + 1].type == T_BLOCK;
}

// A nested struct laid out in place: [struct! [fields...]].
const Value* inline_spec(const Value* type_block, FfiKind kind) {
  // Only [struct! [...]] with a block second is laid out in place; a bare [struct!] is a pointer
  // field of kPointerSize bytes.
  if (kind != FK_STRUCT || value_len(type_block) < 2) return nullptr;
  const Value* second = &value_cells(type_block)[1];
  return second->type == T_BLOCK ? second : nullptr;
}

// Sizes of nested specs already worked out while making one struct, by
// block and position; -1 while a spec's own size is being worked out.
struct SizeMemo {
  // The key is the block's series and position, not its contents, so two blocks that merely look
  // alike are sized separately.
  const Series* ser;
  int32_t pos;
  int64_t size;
};

// Size of a nested struct laid out in place: the same rule as a top-level
// one, so a struct keeps its size whether nested or not. A spec that
// contains itself is refused, and a spec nested many times over is sized
// once.
int64_t inline_size(const Value* spec, std::vector<SizeMemo>& memo) {
  // A hit still holding -1 means this spec is being sized further up the recursion, so it contains
  // itself; that raises invalid-arg instead of recursing forever.
  for (const SizeMemo& m : memo) {
    if (m.ser != spec->ser || m.pos != spec->pos) continue;
    if (m.size < 0) raise_error("invalid-arg", "struct!");
    return m.size;
  }
  // The entry is found again by index because the recursive push_back calls can reallocate the
  // vector, which would leave a reference dangling.
  size_t slot = memo.size();
  memo.push_back({spec->ser, spec->pos, -1});
  int64_t total = 0;
  int32_t n = value_len(spec);
  const Value* c = value_cells(spec);
  for (int32_t i = 0; i < n; i++) {
    if (!is_field_at(c, i, n)) continue;
    const char* name;
    FfiKind k = ffi_kind_of_block(&c[i + 1], &name);
    const Value* nested = inline_spec(&c[i + 1], k);
    total += nested ? inline_size(nested, memo) : kind_size(k);
    // Checked after every field so the running total can never pass what an int32 offset holds.
    if (total > INT32_MAX) raise_error("invalid-arg", "struct!");
    i++;
  }
  memo[slot].size = total;
  return total;
}

// A linear scan: with duplicate names, the first field always wins and later ones cannot be
// reached by name.
StructField* find_field(StructRec* s, int32_t sym) {
  for (int32_t i = 0; i < s->nfields; i++)
    if (same_word(s->fields[i].sym, sym)) return &s->fields[i];
  return nullptr;
}

// memcpy lets the image be read and written at any offset, since a char field leaves the fields
// after it unaligned.
int32_t get_i32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
void put_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
void* get_ptr(const uint8_t* p) { void* v; std::memcpy(&v, p, sizeof v); return v; }
void put_ptr(uint8_t* p, const void* v) { std::memcpy(p, &v, sizeof v); }

void read_field(StructRec* s, int32_t index, Value* out) {
  const StructField& f = s->fields[index];
  const uint8_t* p = s->data + f.offset;
  if (f.inline_struct) {
    // Read as an integer, but never past the nested struct's own bytes.
    uint8_t buf[4] = {0, 0, 0, 0};
    // Example: a nested struct of size 1 yields only its first byte, with the other three bytes of
    // the integer zero.
    std::memcpy(buf, p, f.size < 4 ? f.size : 4);
    set_integer(out, get_i32(buf));
    return;
  }
  switch (f.kind) {
    case FK_CHAR: set_char(out, *p); return;
    case FK_LOGIC: set_logic(out, get_i32(p) != 0); return;
    case FK_DECIMAL: { double d; std::memcpy(&d, p, 8); set_decimal(out, d); return; }
    // A pair takes 8 bytes: x as an int32 at the offset and y as an int32 four bytes on.
    case FK_PAIR: set_pair(out, get_i32(p), get_i32(p + 4)); return;
    case FK_STRING: {
      // The text comes from refs, the copy kept on this side, not from the pointer in the image;
      // sync_struct renews refs after native code has run.
      const char* text = (const char*)s->refs[index];
      if (text) *out = make_string(text);
      else set_none(out);
      return;
    }
    case FK_STRUCT:
      if (s->refs[index]) set_struct_value(out, (StructRec*)s->refs[index]);
      else set_none(out);
      return;
    default: set_integer(out, get_i32(p)); return;
  }
}

// The text is copied, so later changes to the source string do not reach the struct. Values that
// are not strings are stored in their formed text, and none stores a null pointer. Setting seen to
// the same pointer keeps sync_struct from copying this text again.
void write_string_field(StructRec* s, int32_t index, const Value* v) {
  uint8_t* p = s->data + s->fields[index].offset;
  const char* text = nullptr;
  if (is_any_string(v->type)) {
    std::string_view b = value_bytes(v);
    text = gc_strndup(b.data(), b.size());
  } else if (v->type != T_NONE) {
    std::string f = form_value(v);
    text = gc_strndup(f.data(), f.size());
  }
  s->refs[index] = (void*)text;
  s->seen[index] = (void*)text;
  put_ptr(p, text);
}

void write_field(StructRec* s, int32_t index, const Value* v) {
  const StructField& f = s->fields[index];
  uint8_t* p = s->data + f.offset;
  if (f.inline_struct) {
    uint8_t buf[4];
    // Only the first four bytes at most are written; any further bytes of the nested struct keep
    // their contents.
    put_i32(buf, (int32_t)to_int64(v));
    std::memcpy(p, buf, f.size < 4 ? f.size : 4);
    return;
  }
  switch (f.kind) {
    case FK_CHAR:
      *p = (v->type == T_CHAR) ? v->c : (v->type == T_INTEGER) ? (uint8_t)v->i : 0;
      return;
    case FK_LOGIC: put_i32(p, is_true(v) ? 1 : 0); return;
    case FK_DECIMAL: {
      double d = v->type == T_DECIMAL ? v->d : v->type == T_INTEGER ? (double)v->i : 0.0;
      std::memcpy(p, &d, 8);
      return;
    }
    case FK_PAIR:
      // A value that is not a pair writes 0 to both halves.
      put_i32(p, v->type == T_PAIR ? (int32_t)v->xy.x : 0);
      put_i32(p + 4, v->type == T_PAIR ? (int32_t)v->xy.y : 0);
      return;
    case FK_STRING: write_string_field(s, index, v); return;
    case FK_STRUCT:
      // Only a struct value changes the field; for none or any other value the image and refs stay
      // as they were.
      if (v->type == T_STRUCT) {
        s->refs[index] = struct_of(v);
        put_ptr(p, struct_of(v)->data);
      }
      return;
    default: put_i32(p, (int32_t)to_int64(v)); return;
  }
}

// Renews refs from the pointers in the image after native code may have changed them. A string
// pointer that differs from seen is copied anew, or cleared when null. A struct pointer that still
// addresses the referenced record's data is synced recursively; any other pointer drops the
// reference, which then reads as none. visited ends cycles between structs that refer to each
// other.
void sync_struct(StructRec* s, std::vector<StructRec*>& visited) {
  for (StructRec* v : visited)
    if (v == s) return;
  visited.push_back(s);
  for (int32_t i = 0; i < s->nfields; i++) {
    const StructField& f = s->fields[i];
    if (f.inline_struct) continue;
    void* now = get_ptr(s->data + f.offset);
    if (f.kind == FK_STRING && now != s->seen[i]) {
      s->refs[i] = now ? (void*)gc_strdup((const char*)now) : nullptr;
      s->seen[i] = now;
    } else if (f.kind == FK_STRUCT && s->refs[i]) {
      StructRec* ref = (StructRec*)s->refs[i];
      if (now == ref->data) sync_struct(ref, visited);
      else s->refs[i] = nullptr;
    }
  }
}

// Structs being molded, so a struct that refers to itself molds once.
std::vector<StructRec*>& molding() {
  // A single stack shared by nested calls of mold_struct_value.
  static std::vector<StructRec*>* stack = new std::vector<StructRec*>();
  return *stack;
}

}  // namespace

// *name stays "integer!" when the block is not a block, is empty, or starts with an unusable
// value. String names are copied so the text outlives the value. An unknown name still returns
// FK_UNKNOWN, with *name holding its text.
FfiKind ffi_kind_of_block(const Value* type_block, const char** name) {
  *name = "integer!";
  if (type_block->type != T_BLOCK || value_len(type_block) < 1) return FK_UNKNOWN;
  const Value* first = value_cells(type_block);
  if (is_any_word(first->type)) *name = symbol_text(first->word.sym);
  else if (is_any_string(first->type)) *name = gc_strdup(std::string(value_bytes(first)).c_str());
  else if (first->type == T_DATATYPE) *name = type_name((int)first->i);
  else return FK_UNKNOWN;
  for (const KindName& k : kKindNames)
    if (strcasecmp(k.name, *name) == 0) return k.kind;
  return FK_UNKNOWN;
}

// A first pass counts fields so the arrays can be sized. Each array gets at least one slot, so a
// struct with no fields never requests zero bytes. The second pass assigns offsets in spec order.
StructRec* new_struct(const Value* spec) {
  if (spec->type != T_BLOCK) raise_error("invalid-arg", "struct!");
  int32_t n = value_len(spec);
  const Value* c = value_cells(spec);
  int32_t nfields = 0;
  for (int32_t i = 0; i < n; i++)
    if (is_field_at(c, i, n)) { nfields++; i++; }
  StructRec* s = (StructRec*)gc_alloc(sizeof(StructRec));
  s->nfields = nfields;
  s->fields = (StructField*)gc_alloc(sizeof(StructField) * (nfields ? nfields : 1));
  s->refs = (void**)gc_alloc(sizeof(void*) * (nfields ? nfields : 1));
  s->seen = (void**)gc_alloc_atomic(sizeof(void*) * (nfields ? nfields : 1));
  int64_t offset = 0;
  int32_t k = 0;
  std::vector<SizeMemo> memo;
  for (int32_t i = 0; i < n; i++) {
    if (!is_field_at(c, i, n)) continue;
    StructField& f = s->fields[k];
    f.sym = c[i].word.sym;
    const char* name;
    FfiKind kind = ffi_kind_of_block(&c[i + 1], &name);
    f.type_text = name;
    const Value* nested = inline_spec(&c[i + 1], kind);
    f.inline_struct = nested != nullptr;
    // type_text keeps the name as written, so molding shows the spec's own spelling even when the
    // kind fell back to integer.
    f.kind = kind == FK_UNKNOWN ? FK_INTEGER : kind;
    int64_t size = nested ? inline_size(nested, memo) : kind_size(kind);
    f.offset = (int32_t)offset;
    f.size = (int32_t)size;
    offset += size;
    if (offset > INT32_MAX) raise_error("invalid-arg", "struct!");
    s->seen[k] = nullptr;
    k++;
    i++;
  }
  s->length = (int32_t)offset;
  // The image is zeroed, so every number field starts at 0 and every pointer at null.
  s->data = (uint8_t*)gc_alloc_atomic(s->length ? s->length : 1);
  std::memset(s->data, 0, s->length ? s->length : 1);
  return s;
}

bool struct_get_field(const Value* st, int32_t sym, Value* out) {
  StructRec* s = struct_of(st);
  StructField* f = find_field(s, sym);
  if (!f) return false;
  read_field(s, (int32_t)(f - s->fields), out);
  return true;
}

bool struct_set_field(const Value* st, int32_t sym, const Value* v) {
  StructRec* s = struct_of(st);
  StructField* f = find_field(s, sym);
  if (!f) return false;
  write_field(s, (int32_t)(f - s->fields), v);
  return true;
}

void struct_sync_from_native(StructRec* s) {
  std::vector<StructRec*> visited;
  sync_struct(s, visited);
}

// make struct! spec init: init is a block of field values in order, or a
// binary image of exactly the struct's length.
Value* make_struct_value(Value* r, Value* a, int count) {
  Slots slots{a, count};
  StructRec* s = new_struct(slots.at(1));
  const Value* init = slots.at(2);
  if (init->type == T_BLOCK) {
    int32_t n = value_len(init);
    const Value* c = value_cells(init);
    // Values fill fields in order; extra values are ignored and fields without a value stay zero.
    for (int32_t i = 0; i < n && i < s->nfields; i++) write_field(s, i, &c[i]);
  } else if (init->type == T_BINARY && value_len(init) == s->length) {
    std::memcpy(s->data, value_bytes(init).data(), s->length);
    // Pointer fields start empty whatever the image held.
    for (int32_t i = 0; i < s->nfields; i++) {
      const StructField& f = s->fields[i];
      // The image's pointers would not match refs or seen, so they are cleared.
      if (!f.inline_struct && (f.kind == FK_STRING || f.kind == FK_STRUCT)) put_ptr(s->data + f.offset, nullptr);
    }
  }
  set_struct_value(r, s);
  return r;
}

bool struct_element(const Value* st, int n, Value* out) {
  StructRec* s = struct_of(st);
  // n is 2 for the binary image and 0 for the field words; any other n gives the field values.
  if (n == 2) {
    *out = make_binary(s->data, s->length);
    return true;
  }
  *out = make_block(s->nfields ? s->nfields : 1);
  for (int32_t i = 0; i < s->nfields; i++) {
    Value v;
    if (n == 0) v = make_word(symbol_text(s->fields[i].sym));
    else read_field(s, i, &v);
    series_append_cell(out->ser, &v);
  }
  return true;
}

// Molds as make struct! followed by the field specs [name [type] ...] and then the values block. A
// struct already on the stack molds as [...] so cycles end. Pop's destructor removes the entry
// even when mold_into raises.
void mold_struct_value(std::string& out, const Value* v) {
  StructRec* s = struct_of(v);
  auto& stack = molding();
  for (StructRec* m : stack)
    if (m == s) { out += "make struct! [...]"; return; }
  stack.push_back(s);
  struct Pop { std::vector<StructRec*>& st; ~Pop() { st.pop_back(); } } pop{stack};
  out += "make struct! [";
  for (int32_t i = 0; i < s->nfields; i++) {
    if (i) out += ' ';
    out += symbol_text(s->fields[i].sym);
    out += " [";
    out += s->fields[i].type_text;
    out += ']';
  }
  out += "] [";
  for (int32_t i = 0; i < s->nfields; i++) {
    if (i) out += ' ';
    Value fv;
    read_field(s, i, &fv);
    mold_into(out, &fv, false);
  }
  out += ']';
}
