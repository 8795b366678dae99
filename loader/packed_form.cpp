// The packed form of loaded blocks. A value is its cell, as a mask of the
// cell's nonzero 8-byte words followed by those words as varints, so the
// common cells (words, small integers) take a few bytes; a word's symbol is
// an index into the symbol spellings at the head of the form, and a series
// follows its cell as its kind, flags, length and elements.
#include "loader/packed_form.h"
#include <cstring>
#include <unordered_set>
#include "core/series.h"
#include "core/symbols.h"

namespace {

// The number of 8-byte words in a cell; the mask byte has one bit per word, so the form relies on
// this being at most 8.
const int kWords = sizeof(Value) / 8;

// Cells that hold no pointer, so their bits are the value.
bool plain_cell(int t) {
  switch (t) {
    case T_NONE: case T_UNSET: case T_LOGIC: case T_INTEGER: case T_DECIMAL: case T_CHAR: case T_TUPLE:
    case T_PAIR: case T_DATATYPE: case T_TIME: case T_DATE: case T_MONEY:
      return true;
    default:
      return false;
  }
}

// Little-endian base-128: seven bits per byte, low bits first, high bit set on every byte but the
// last; 300 is written as 0xAC 0x02.
void put_varint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += (char)(v | 0x80);
    v >>= 7;
  }
  out += (char)v;
}

// Advances p past the varint it reads, stopping at the first byte below 0x80.
uint64_t get_varint(const uint8_t*& p) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    uint8_t b = *p++;
    v |= (uint64_t)(b & 0x7f) << shift;
    if (b < 0x80) return v;
  }
}

struct Packer {
  LoadedPacker& table;
  std::string& body;
  std::unordered_set<const Series*> seen;

  // Writes a copy of the cell, not the cell itself: symbols become table indexes and the series
  // pointer is zeroed, so the words depend on no address. The mask and nonzero words come first,
  // then for a series its kind, loaded flags, length and contents, cells recursively.
  bool value(const Value* v) {
    Value cell = *v;
    if (is_any_word(cell.type)) {
      // Only unbound words with no cache key are carried, since the index in sym is all that is
      // written.
      if (cell.word.bind || cell.word.cache_key) return false;
      // The first use of a symbol takes the next index, so syms[i] is always the symbol written as
      // i.
      auto [it, fresh] = table.sym_index.emplace(cell.word.sym, (uint32_t)table.syms.size());
      if (fresh) table.syms.push_back(cell.word.sym);
      cell.word.sym = (int32_t)it->second;
    } else if (has_series(cell.type)) {
      // A series met a second time, shared or cyclic, is refused rather than written twice or
      // followed forever.
      if (!cell.ser || !seen.insert(cell.ser).second) return false;
      cell.ser = nullptr;
    } else if (!plain_cell(cell.type)) {
      return false;
    }
    uint64_t q[kWords];
    std::memcpy(q, &cell, sizeof q);
    uint8_t mask = 0;
    for (int k = 0; k < kWords; k++)
      if (q[k]) mask |= (uint8_t)(1 << k);
    body += (char)mask;
    for (int k = 0; k < kWords; k++)
      if (q[k]) put_varint(body, q[k]);
    if (!has_series(v->type)) return true;
    const Series* s = v->ser;
    // These series fields are not written, so a series with any of them set is refused.
    if (s->has_aside || s->lines || s->watched) return false;
    body += (char)s->kind;
    body += (char)s->loaded;
    put_varint(body, (uint64_t)s->len);
    // Byte and text series are written as their len raw bytes.
    if (s->kind != K_CELLS) {
      body.append((const char*)s->bytes, (size_t)s->len);
      return true;
    }
    for (int32_t i = 0; i < s->len; i++)
      if (!value(&s->cells[i])) return false;
    return true;
  }
};

struct Unpacker {
  const uint8_t* p;
  const int32_t* syms;

  // Reads in exactly the order Packer::value wrote: mask, words, then for a series its header and
  // contents.
  void value(Value* out) {
    uint8_t mask = *p++;
    uint64_t q[kWords] = {};
    for (int k = 0; k < kWords; k++)
      if (mask & (1 << k)) q[k] = get_varint(p);
    std::memcpy(out, q, sizeof q);
    if (is_any_word(out->type)) {
      // The packed sym field holds a table index; it is mapped back to this process's interned
      // symbol.
      out->word.sym = syms[out->word.sym];
      return;
    }
    if (!has_series(out->type)) return;
    int kind = *p++;
    uint8_t loaded = *p++;
    int32_t len = (int32_t)get_varint(p);
    // Byte kinds get room for one byte beyond len.
    Series* s = new_series(kind, kind == K_CELLS ? len : len + 1);
    s->loaded = loaded;
    // Reachable from the stack while its elements are made.
    out->ser = s;
    if (kind != K_CELLS) {
      series_append_bytes(s, p, (size_t)len);
      p += len;
      return;
    }
    for (int32_t i = 0; i < len; i++) {
      Value item;
      value(&item);
      series_append_cell(s, &item);
    }
  }
};

}  // namespace

bool LoadedPacker::pack(const Value* block, std::string& out) {
  Packer k{*this, out, {}};
  return k.value(block);
}

// A count, then each spelling as a length and its bytes; call it after the last pack, since
// packing can still add symbols.
std::string LoadedPacker::symbols() const {
  std::string out;
  put_varint(out, syms.size());
  for (int32_t sym : syms) {
    size_t n = (size_t)symbol_len(sym);
    put_varint(out, n);
    out.append(symbol_text(sym), n);
  }
  return out;
}

std::vector<int32_t> unpack_symbols(const uint8_t* data) {
  const uint8_t* p = data;
  size_t n = (size_t)get_varint(p);
  std::vector<int32_t> syms;
  syms.reserve(n);
  for (size_t i = 0; i < n; i++) {
    size_t len = (size_t)get_varint(p);
    syms.push_back(intern_symbol(std::string_view((const char*)p, len)));
    p += len;
  }
  return syms;
}

Value unpack_loaded(const uint8_t* data, const int32_t* syms) {
  Unpacker u{data, syms};
  Value v;
  u.value(&v);
  return v;
}

// Compares the cells with sym and ser zeroed, after checking spellings, then the series headers,
// then the contents recursively.
bool same_loaded(const Value* a, const Value* b) {
  Value x = *a, y = *b;
  if (x.type != y.type) return false;
  if (is_any_word(x.type)) {
    if (std::strcmp(symbol_text(x.word.sym), symbol_text(y.word.sym)) != 0) return false;
    x.word.sym = y.word.sym = 0;
  }
  if (!has_series(x.type)) return std::memcmp(&x, &y, sizeof x) == 0;
  const Series* s = x.ser;
  const Series* t = y.ser;
  x.ser = y.ser = nullptr;
  if (std::memcmp(&x, &y, sizeof x) != 0) return false;
  if (s->kind != t->kind || s->loaded != t->loaded || s->len != t->len || s->watched != t->watched ||
      series_lines(s) != series_lines(t))
    return false;
  // For text, one byte past len is compared as well.
  if (s->kind != K_CELLS) return std::memcmp(s->bytes, t->bytes, (size_t)s->len + (s->kind == K_TEXT ? 1 : 0)) == 0;
  for (int32_t i = 0; i < s->len; i++)
    if (!same_loaded(&s->cells[i], &t->cells[i])) return false;
  return true;
}
