// Series modification: insert, append, change, remove, clear, copy and
// reverse. Changes are made in the shared buffer, so every value referring
// to it sees them. What is inserted is gathered first, so a series may be
// inserted into itself.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>
#include "core/hooks.h"
#include "core/context.h"
#include "core/error.h"
#include "core/image.h"
#include "core/series.h"
#include "core/symbols.h"
#include "loader/mold.h"
#include "natives/native.h"
#include "natives/series_common.h"

using namespace series_natives;

namespace {

inline bool is_block_target(int t) { return t == T_BLOCK || t == T_PAREN; }
inline bool is_changeable(int t) { return is_byte_series(t) || is_block_target(t); }

// The repeat count of /dup: 1 without it or with a non-integer count.
int64_t dup_count(const Slots& args, int flag_slot) {
  if (!args.flag(flag_slot) || args.at(flag_slot + 1)->type != T_INTEGER) return 1;
  int64_t n = args.at(flag_slot + 1)->i;
  return n < 0 ? 0 : n;
}

// The cells a value contributes to a block target: a block's elements from
// its position (unless only), otherwise the value itself.
std::vector<Value> cells_of(const Value* v, bool only) {
  if (v->type == T_BLOCK && !only) {
    const Value* from = value_len(v) ? value_cells(v) : nullptr;
    return std::vector<Value>(from, from + value_len(v));
  }
  return std::vector<Value>(1, *v);
}

Value* n_insert(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* t = &a[0];
  const Value* v = args.at(1);
  int64_t dup = dup_count(args, 5);
  *r = *t;
  if (is_block_target(t->type) || is_any_string(t->type)) {
    r->pos = insert_into(t, v, args.flag(4), dup);
  } else if (t->type == T_BINARY) {
    std::string bytes = insert_bytes(v);
    splice(t->ser, t->pos, 0, bytes.data(), bytes.size(), dup);
    r->pos = std::clamp(t->pos, 0, t->ser->len);
  } else if (t->type == T_OBJECT && g_hooks.port_insert && g_hooks.port_insert(t, v, r)) {
    return r;
  }
  return r;
}

Value* n_append(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* t = &a[0];
  const Value* v = args.at(1);
  if (is_any_string(t->type)) {
    std::string text = form_value(v);
    check_growth(t->ser, (int64_t)text.size());
    series_append_bytes(t->ser, text.data(), text.size());
  } else if (t->type == T_BINARY) {
    std::string bytes = insert_bytes(v);
    check_growth(t->ser, (int64_t)bytes.size());
    series_append_bytes(t->ser, bytes.data(), bytes.size());
  } else if (is_block_target(t->type)) {
    if (v->type == T_BLOCK) {
      std::vector<Value> cells = cells_of(v, false);
      splice(t->ser, t->ser->len, 0, cells.data(), cells.size());
    } else {
      check_growth(t->ser, 1);
      series_append_cell(t->ser, v);
    }
  } else if (t->type == T_OBJECT && g_hooks.port_insert && g_hooks.port_insert(t, v, r)) {
    return r;  // appending to a port writes to it, as insert does
  }
  return ret_value(r, t);
}

// Elements to remove: 1, or the count of the /part refinement whose flag
// is in slot part_slot.
int32_t removal_count(const Slots& args, const Value* target, int part_slot) {
  int32_t n = 1;
  if (args.flag(part_slot)) part_count(target, args.at(part_slot + 1), &n);
  return n;
}

Value* n_change(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* t = &a[0];
  const Value* v = args.at(1);
  *r = *t;
  if (!is_changeable(t->type)) return r;
  Series* s = t->ser;
  int32_t remove = removal_count(args, t, 2);
  int64_t dup = dup_count(args, 5);
  // Each repetition removes the next `remove` elements and inserts the new
  // ones, so the whole change is one splice: up to remove x dup elements
  // out, dup copies in. A count too large for any series is refused before
  // anything changes, as insert/dup does.
  int64_t removed = mul_sat(remove, dup);
  if (is_block_target(t->type)) {
    std::vector<Value> cells = cells_of(v, args.flag(4));
    r->pos = splice(s, t->pos, removed, cells.data(), cells.size(), dup);
  } else {
    std::string bytes = t->type == T_BINARY ? insert_bytes(v) : insert_text(v);
    r->pos = splice(s, t->pos, removed, bytes.data(), bytes.size(), dup);
  }
  if (dup == 0) r->pos = t->pos;
  return r;
}

Value* n_remove(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* t = &a[0];
  if (is_changeable(t->type)) series_remove(t->ser, t->pos, removal_count(args, t, 1));
  return ret_value(r, t);
}

Value* n_clear(Value* r, Value* a, int) {
  const Value* t = &a[0];
  if (is_changeable(t->type) && t->pos >= 0 && t->pos < t->ser->len) series_set_len(t->ser, t->pos);
  return ret_value(r, t);
}

// ---- copy -----------------------------------------------------------------------

// A new object with the same words and values; its self refers to itself.
Context* copy_context(Context* src) {
  static const int32_t self_sym = intern_symbol("self");
  Context* c = new_context(src->parent, src->count > 16 ? src->count : 16);
  for (int32_t k = 0; k < src->count; k++) {
    Value v = src->vals[k];
    if (same_word(src->syms[k], self_sym) && v.type == T_OBJECT && v.ctx == src) v.ctx = c;
    context_add(c, src->syms[k], &v);
  }
  return c;
}

// A copy of the value as copy without refinements makes it, or false when
// copy returns such a value as it is.
bool copy_one(const Value* v, int32_t limit, Value* out) {
  switch (v->type) {
    case T_STRING: case T_BINARY: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG:
    case T_BLOCK: case T_PAREN: {
      int32_t n = std::min(value_len(v), limit);
      int kind = v->type == T_BLOCK || v->type == T_PAREN ? K_CELLS : v->type == T_BINARY ? K_BYTES : K_TEXT;
      Series* c = v->ser ? copy_series(v->ser, v->pos, n) : new_series(kind, 1);
      set_series(out, v->type, c, 0);
      return true;
    }
    case T_OBJECT:
      if (!v->ctx) return false;
      set_object(out, copy_context(v->ctx));
      return true;
    case T_IMAGE: {
      ImageBuf* img = copy_image(v->img);
      if (!img) return false;
      set_image(out, img, v->pos);
      return true;
    }
    case T_BITSET: {
      if (!v->ser) return false;
      *out = *v;
      out->ser = copy_series(v->ser, 0, v->ser->len);
      return true;
    }
    default:
      return false;
  }
}

// Copies every series, object and image reachable from the block copy top,
// at any depth. Values that referred to one buffer (or object) refer to one
// copy of it afterwards, and a block that contains itself stays cyclic.
void deep_copy(const Value* src, Value* top) {
  struct Key {
    const void* p;
    int32_t pos;
    bool operator==(const Key& o) const { return p == o.p && pos == o.pos; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<const void*>()(k.p) * 31 + (size_t)k.pos; }
  };
  std::unordered_map<Key, Value, KeyHash> seen;
  seen[{src->ser, src->pos}] = *top;
  std::vector<Series*> work{top->ser};
  while (!work.empty()) {
    Series* s = work.back();
    work.pop_back();
    for (int32_t k = 0; k < s->len; k++) {
      Value* cell = &s->cells[k];
      const void* p = cell->type == T_OBJECT ? (const void*)cell->ctx : cell->ptr;
      if (!p || !(has_series(cell->type) || cell->type == T_OBJECT || cell->type == T_IMAGE || cell->type == T_BITSET))
        continue;
      Key key{p, cell->type == T_OBJECT ? 0 : cell->pos};
      auto it = seen.find(key);
      if (it != seen.end()) {
        uint8_t type = cell->type;
        *cell = it->second;
        cell->type = type;
        continue;
      }
      Value copy;
      if (!copy_one(cell, INT32_MAX, &copy)) continue;
      seen[key] = copy;
      *cell = copy;
      if (copy.type == T_BLOCK || copy.type == T_PAREN) work.push_back(copy.ser);
    }
  }
}

Value* n_copy(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* v = &a[0];
  bool part = args.flag(1);
  if (is_port(v) && g_hooks.port_copy && g_hooks.port_copy(v, part ? args.at(2) : nullptr, r)) return r;
  int32_t limit = INT32_MAX;
  if (part && has_series(v->type)) part_count(v, args.at(2), &limit);
  if (!copy_one(v, limit, r)) return ret_value(r, v);
  if (args.flag(3) && (r->type == T_BLOCK || r->type == T_PAREN)) deep_copy(v, r);
  return r;
}

Value* n_reverse(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* v = &a[0];
  if (v->type == T_PAIR) {
    set_pair(r, v->xy.y, v->xy.x);
    return r;
  }
  if (is_byte_series(v->type) || v->type == T_BLOCK) {
    Series* s = v->ser;
    int64_t end = s->len;
    if (args.flag(1)) {
      const Value* range = args.at(2);
      if (range->type == T_INTEGER || range->type == T_DECIMAL) end = (int64_t)v->pos + int_arg(range);
      else if (has_series(range->type)) end = range->pos;
      if (end > s->len) end = s->len;
    }
    if (end > v->pos && v->pos >= 0) {
      series_changed(s);
      if (s->kind == K_CELLS) std::reverse(s->cells + v->pos, s->cells + end);
      else std::reverse(s->bytes + v->pos, s->bytes + end);
    }
  }
  return ret_value(r, v);
}

const NativeRow rows[] = {
    {"insert", "series value /part range /only /dup count", n_insert},
    {"append", "series value", n_append},
    {"change", "series value /part range /only /dup count", n_change},
    {"remove", "series /part range", n_remove},
    {"clear", "series", n_clear},
    {"copy", "value /part range /deep", n_copy},
    {"reverse", "value /part range", n_reverse},
};

}  // namespace

NATIVE_FAMILY(series_modify_natives_family, rows);
