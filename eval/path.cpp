// Path evaluation. A path selects step by step into its first value; a
// set-path changes the selected place, writing immediate values (pairs,
// tuples, dates) back into the variable or field that holds them.
#include "eval/path.h"
#include <cmath>
#include <cstring>
#include <string>
#include "core/hooks.h"
#include "core/calendar.h"
#include "core/context.h"
#include "core/equal.h"
#include "core/error.h"
#include "core/image.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "loader/mold.h"

namespace {

// Caps the refinement words gathered from one path; word elements past the 32nd are not passed to
// the call.
const int kMaxPending = 32;

// Compares the spelling of any word type with name, ignoring case, so /Year and /year select the
// same part; a non-word selector never matches.
bool word_is(const Value* v, const char* name) {
  return is_any_word(v->type) && strcasecmp(symbol_text(v->word.sym), name) == 0;
}

// A selector after the first element: get-words give their value, lit-words
// become words, anything else is used as it stands.
void prepare_selector(Value* out, const Value* el) {
  if (el->type == T_GET_WORD) {
    // A get-word selector is looked up now, so blk/:i selects by the value of i rather than by the
    // word i itself.
    Value* cell = lookup_word(el);
    if (!cell) raise_error("not-defined", symbol_text(el->word.sym));
    *out = *cell;
  } else {
    *out = *el;
    // Lit-words become plain words so that 'x and x select the same field or key.
    if (el->type == T_LIT_WORD) out->type = T_WORD;
  }
}

// The first element of a path, evaluated as a single value.
void first_value(Value* out, Series* path, bool missing_is_none, Value** holder) {
  const Value* el = &path->cells[0];
  *holder = nullptr;
  // A word head is looked up, not evaluated, so a function under it comes back as a value and the
  // caller decides whether to call it; holder keeps the variable's cell so a set-path can write
  // immediate values back into it.
  if (el->type == T_WORD) {
    Value* cell = lookup_word(el);
    if (!cell) {
      // Get-paths and set-paths pass missing_is_none, which turns an undefined head word into none
      // instead of an error.
      if (missing_is_none) { set_none(out); return; }
      raise_error("not-defined", symbol_text(el->word.sym));
    }
    *holder = cell;
    *out = *cell;
    return;
  }
  int32_t i = 0;
  // These heads go through eval_value from index 0 of the path series itself; holder stays null
  // because the result lives in no variable.
  if (el->type == T_PAREN || el->type == T_GET_WORD || el->type == T_LIT_WORD) {
    eval_value(out, path, i);
    return;
  }
  *out = *el;
}

// Collects the word! elements after position from as pending refinements.
int pending_refinements(Series* path, int32_t from, int32_t* pending) {
  int n = 0;
  // Only word! elements count as refinements; integers and other selectors after a function are
  // skipped.
  for (int32_t i = from; i < path->len && n < kMaxPending; i++)
    if (path->cells[i].type == T_WORD) pending[n++] = path->cells[i].word.sym;
  return n;
}

const char* spelling_or(const Value* sel, const char* fallback) {
  return is_any_word(sel->type) ? symbol_text(sel->word.sym) : fallback;
}

int64_t int_of(const Value* v) {
  if (v->type == T_INTEGER) return v->i;
  // Decimals are truncated toward zero (2.9 gives 2); any other type yields 0.
  if (v->type == T_DECIMAL) return (int64_t)v->d;
  return 0;
}

// The element after the first element equal to key, from the position.
int32_t find_key(const Value* blk, const Value* key) {
  Series* s = blk->ser;
  for (int32_t i = blk->pos; i < s->len; i++) {
    const Value* e = &s->cells[i];
    // Any two word types match by symbol, so the selector x finds a set-word x: in the block; the
    // index returned is the match itself, and callers read the cell after it.
    bool eq = (is_any_word(key->type) && is_any_word(e->type)) ? same_word(key->word.sym, e->word.sym)
                                                                 : values_equal(e, key, false);
    if (eq) return i;
  }
  return -1;
}

void date_part(Value* out, const Value* d, const Value* sel) {
  if (!is_any_word(sel->type)) raise_error("invalid-path", "path");
  int64_t y; int m, day;
  // The day count is split once into year, month and day; yearday below reuses y to find the first
  // day of that year.
  civil_from_days(d->date.day, y, m, day);
  if (word_is(sel, "year")) set_integer(out, y);
  else if (word_is(sel, "month")) set_integer(out, m);
  else if (word_is(sel, "day")) set_integer(out, day);
  else if (word_is(sel, "date")) {
    *out = *d;
    // The date part keeps only the day: time, nanoseconds, zone and flags are cleared, so the
    // result has no time.
    out->date.secs = 0; out->nanos = 0; out->extra = 0; out->flags = 0;
  } else if (word_is(sel, "time")) {
    if (d->flags & kDateHasTime) set_time(out, d->date.secs, d->nanos);
    else set_none(out);
  } else if (word_is(sel, "weekday")) set_integer(out, ((d->date.day + 3) % 7 + 7) % 7 + 1);
  else if (word_is(sel, "yearday")) set_integer(out, d->date.day - days_from_civil(y, 1, 1) + 1);
  else if (word_is(sel, "zone")) set_time(out, (int64_t)d->extra * 60, 0);
  else raise_error("no-field", symbol_text(sel->word.sym));
}

void time_part(Value* out, const Value* t, const Value* sel) {
  if (!is_any_word(sel->type)) raise_error("invalid-path", "path");
  // t->i is whole seconds and nanos the fraction: 3725 seconds gives hour 1, minute 2, second 5.0.
  if (word_is(sel, "hour")) set_integer(out, t->i / 3600);
  else if (word_is(sel, "minute")) set_integer(out, (t->i % 3600) / 60);
  else if (word_is(sel, "second")) set_decimal(out, (double)(t->i % 60) + t->nanos / 1e9);
  else raise_error("no-field", symbol_text(sel->word.sym));
}

void extend_file(Value* out, const Value* base, const Value* sel) {
  std::string text(value_bytes(base));
  std::string piece;
  if (sel->type == T_INTEGER) piece = std::to_string(sel->i);
  else if (is_any_string(sel->type)) piece = std::string(value_bytes(sel));
  else if (sel->type == T_WORD || sel->type == T_LIT_WORD) piece = symbol_text(sel->word.sym);
  else raise_error("invalid-path", "path");
  // A slash joins base and piece unless base is empty or already ends in one: %dir with 3 gives
  // %dir/3, %dir/ with x gives %dir/x; the result keeps the base's type.
  if (!text.empty() && text.back() != '/') text += '/';
  text += piece;
  *out = make_string(text, base->type);
}

// One selection step for path evaluation. Returns true when a function was
// called (which ends the path).
bool select_step(Value* cur, Value** holder, const Value* sel, Series* path, int32_t at, Series* blk, int32_t& idx,
                 Value* out) {
  // cur is replaced in place by the selected value, and holder is pointed at the cell holding it
  // when there is one, else cleared, so a later write reaches that cell.
  switch (cur->type) {
    case T_OBJECT: {
      if (!is_any_word(sel->type)) raise_error("invalid-path", "path");
      Value* cell = context_get(cur->ctx, sel->word.sym);
      if (!cell) raise_error("no-field", symbol_text(sel->word.sym));
      // A function in a field is called at once: the word elements after this step become its
      // refinements, its arguments are read from blk at idx (which moves on), and the rest of the
      // path is not walked.
      if (is_callable(cell->type)) {
        int32_t pending[kMaxPending];
        int n = pending_refinements(path, at + 1, pending);
        Func* f = cell->fn;
        call_with_args(out, f, blk, idx, n, pending);
        return true;
      }
      *holder = cell;
      *cur = *cell;
      return false;
    }
    case T_STRUCT:
      if (!is_any_word(sel->type)) raise_error("invalid-path", "path");
      // The struct hook writes the field's value over cur itself.
      if (!g_hooks.struct_get_field(cur, sel->word.sym, cur)) raise_error("no-field", symbol_text(sel->word.sym));
      *holder = nullptr;
      return false;
    case T_FILE: case T_URL: case T_EMAIL:
      extend_file(cur, cur, sel);
      *holder = nullptr;
      return false;
    case T_IMAGE: {
      ImageBuf* img = cur->img;
      if (is_any_word(sel->type)) {
        // An image without pixel storage reads as 0x0.
        if (word_is(sel, "size")) set_pair(cur, img ? img->w : 0, img ? img->h : 0);
        else if (word_is(sel, "width")) set_integer(cur, img ? img->w : 0);
        else if (word_is(sel, "height")) set_integer(cur, img ? img->h : 0);
        else raise_error("no-field", symbol_text(sel->word.sym));
      } else if (sel->type == T_INTEGER) {
        int64_t n = sel->i;
        // Pixels are numbered from 1 in row order, four bytes each: in a 10x10 image n = 11 reads
        // bytes 40 to 43.
        if (!img || n < 1 || n > (int64_t)img->w * img->h) raise_error("out-of-range");
        const uint8_t* p = img->px + (n - 1) * 4;
        set_tuple4(cur, p[0], p[1], p[2], p[3]);
        // extra is the tuple's length, here four bytes including alpha.
        cur->extra = 4;
      } else {
        raise_error("invalid-path", "path");
      }
      *holder = nullptr;
      return false;
    }
    case T_TUPLE:
      if (sel->type == T_INTEGER) {
        // extra bounds the index by the tuple's own length, so 1.2.3/4 raises out-of-range.
        if (sel->i < 1 || sel->i > cur->extra) raise_error("out-of-range");
        set_integer(cur, cur->bytes[sel->i - 1]);
      } else {
        raise_error("invalid-path", spelling_or(sel, "path"));
      }
      *holder = nullptr;
      return false;
    case T_DATE: date_part(cur, cur, sel); *holder = nullptr; return false;
    case T_TIME: time_part(cur, cur, sel); *holder = nullptr; return false;
    case T_PAIR:
      // Integer selectors other than 1 and 2 give 0 rather than an error.
      if (sel->type == T_INTEGER) set_integer(cur, sel->i == 1 ? cur->xy.x : sel->i == 2 ? cur->xy.y : 0);
      else if (is_any_word(sel->type)) {
        if (word_is(sel, "x")) set_integer(cur, cur->xy.x);
        else if (word_is(sel, "y")) set_integer(cur, cur->xy.y);
        else raise_error("no-field", symbol_text(sel->word.sym));
      } else raise_error("invalid-path", "path");
      *holder = nullptr;
      return false;
    case T_STRING: case T_BINARY: case T_ISSUE: case T_TAG:
      if (sel->type == T_INTEGER) {
        int64_t n = sel->i;
        if (n < 1 || n > value_len(cur)) raise_error("out-of-range");
        // The index counts from the string's position, and the byte found becomes a char.
        set_char(cur, cur->ser->bytes[cur->pos + n - 1]);
      } else if (is_any_word(sel->type)) {
        raise_error("invalid-path", symbol_text(sel->word.sym));
      }
      *holder = nullptr;
      return false;
    case T_BLOCK: case T_PAREN:
      if (sel->type == T_INTEGER) {
        int64_t n = sel->i;
        if (n < 1 || n > value_len(cur)) raise_error("out-of-range");
        *holder = &cur->ser->cells[cur->pos + n - 1];
        *cur = **holder;
      } else if (is_any_word(sel->type)) {
        int32_t i = find_key(cur, sel);
        // A key found in the series' last cell has no value after it, so it counts as missing.
        if (i < 0 || i + 1 >= cur->ser->len) raise_error("no-field", symbol_text(sel->word.sym));
        *holder = &cur->ser->cells[i + 1];
        *cur = **holder;
      }
      return false;
    default:
      raise_error("invalid-path", spelling_or(sel, "path"));
  }
}

}  // namespace

void eval_path(Value* out, const Value* pathv, Series* blk, int32_t& idx) {
  Series* path = pathv->ser;
  // An empty path evaluates to none.
  if (!path || path->len == 0) { set_none(out); return; }
  Value cur;
  Value* holder;
  first_value(&cur, path, false, &holder);
  // A function at the head is called with every word element after it as a refinement, and no
  // selection is made.
  if (is_callable(cur.type)) {
    int32_t pending[kMaxPending];
    int n = pending_refinements(path, 1, pending);
    call_with_args(out, cur.fn, blk, idx, n, pending);
    return;
  }
  for (int32_t at = 1; at < path->len; at++) {
    Value sel;
    prepare_selector(&sel, &path->cells[at]);
    // A function reached partway stops evaluation with out already written by the call.
    if (select_step(&cur, &holder, &sel, path, at, blk, idx, out)) return;
  }
  *out = cur;
}

// Unlike eval_path, no function is ever called and misses do not raise: an absent object field
// gives none, while an absent struct field, an out-of-range block index or an absent key leaves
// the previous value in place.
void eval_get_path(Value* out, const Value* pathv) {
  Series* path = pathv->ser;
  if (!path || path->len == 0) { set_none(out); return; }
  Value cur;
  Value* holder;
  first_value(&cur, path, true, &holder);
  for (int32_t at = 1; at < path->len; at++) {
    Value sel;
    prepare_selector(&sel, &path->cells[at]);
    if (cur.type == T_OBJECT && is_any_word(sel.type)) {
      Value* cell = context_get(cur.ctx, sel.word.sym);
      if (cell) cur = *cell;
      else set_none(&cur);
    } else if (cur.type == T_STRUCT && is_any_word(sel.type)) {
      Value field;
      if (g_hooks.struct_get_field(&cur, sel.word.sym, &field)) cur = field;
    } else if (cur.type == T_BLOCK && sel.type == T_INTEGER) {
      if (sel.i >= 1 && sel.i <= value_len(&cur)) cur = cur.ser->cells[cur.pos + sel.i - 1];
    } else if (cur.type == T_BLOCK && is_any_word(sel.type)) {
      int32_t i = find_key(&cur, &sel);
      if (i >= 0 && i + 1 < cur.ser->len) cur = cur.ser->cells[i + 1];
    }
  }
  *out = cur;
}

namespace {

void set_date_part(Value* d, const Value* key, const Value* v) {
  // Non-word keys change nothing.
  if (!is_any_word(key->type)) return;
  int64_t y; int m, day;
  civil_from_days(d->date.day, y, m, day);
  if (word_is(key, "year") || word_is(key, "month") || word_is(key, "day")) {
    // The changed part replaces its own component and the day count is rebuilt from all three; a
    // value that is neither integer nor decimal sets that component to 0.
    int64_t n = int_of(v);
    if (word_is(key, "year")) y = n;
    else if (word_is(key, "month")) m = (int)n;
    else day = (int)n;
    d->date.day = days_from_civil(y, m, day);
  } else if (word_is(key, "date")) {
    if (v->type != T_DATE) raise_error("invalid-arg", "date");
    d->date.day = v->date.day;
  } else if (word_is(key, "zone")) {
    // The zone is stored in minutes: a time of 1:30 (5400 seconds) gives 90, an integer 2 is read
    // as hours and gives 120, a date copies its own zone.
    if (v->type == T_TIME) d->extra = (int16_t)(v->i / 60);
    else if (v->type == T_DATE) d->extra = v->extra;
    else if (v->type == T_INTEGER) d->extra = (int16_t)(v->i * 60);
    else raise_error("invalid-arg", "zone");
  } else if (word_is(key, "time")) {
    if (v->type == T_NONE) {
      // Setting time to none also drops the zone and the has-time flag.
      d->date.secs = 0; d->nanos = 0; d->extra = 0; d->flags &= ~kDateHasTime;
      return;
    }
    if (v->type == T_TIME) { d->date.secs = v->i; d->nanos = v->nanos; }
    else if (v->type == T_DATE) { d->date.secs = v->date.secs; d->nanos = v->nanos; }
    else if (v->type == T_INTEGER) { d->date.secs = v->i; d->nanos = 0; }
    else if (v->type == T_DECIMAL) {
      double whole = std::trunc(v->d);
      d->date.secs = (int64_t)whole;
      // A decimal is split into seconds and nanoseconds: 12.25 gives 12 seconds and 250000000
      // nanoseconds.
      d->nanos = (int32_t)std::llround((v->d - whole) * 1e9);
    } else raise_error("invalid-arg", "time");
    // Every accepted time value marks the date as carrying a time.
    d->flags |= kDateHasTime;
  } else {
    raise_error("no-field", symbol_text(key->word.sym));
  }
}

// container is a copy of the value that holds the last element; pairs, tuples and dates are
// changed through holder, their original cell, and left alone when holder is null or now holds
// another type, while series are changed through their shared storage.
void assign_into(Value* container, Value* holder, const Value* key, const Value* v) {
  switch (container->type) {
    case T_OBJECT:
      if (is_any_word(key->type)) context_set(container->ctx, key->word.sym, v);
      else raise_error("no-field", "?");
      return;
    case T_PAIR:
      if (!holder || holder->type != T_PAIR) return;
      if (is_any_word(key->type)) {
        // Decimals are rounded half away from zero (2.5 gives 3); other value types store 0.
        int64_t n = v->type == T_INTEGER ? v->i : v->type == T_DECIMAL ? (int64_t)std::llround(v->d) : 0;
        if (word_is(key, "x")) holder->xy.x = n;
        else if (word_is(key, "y")) holder->xy.y = n;
        else raise_error("no-field", symbol_text(key->word.sym));
      }
      return;
    case T_TUPLE:
      if (!holder || holder->type != T_TUPLE || key->type != T_INTEGER) return;
      // Indexes 1 to 10 are accepted whatever the tuple's length; a non-integer value stores 0.
      if (key->i < 1 || key->i > 10) raise_error("out-of-range");
      holder->bytes[key->i - 1] = (uint8_t)(v->type == T_INTEGER ? v->i : 0);
      return;
    case T_BLOCK:
      if (is_any_word(key->type)) {
        int32_t i = find_key(container, key);
        // An existing key has the cell after it replaced; otherwise the key and value are appended
        // at the end of the series.
        if (i >= 0 && i + 1 < container->ser->len) {
          container->ser->cells[i + 1] = *v;
          series_changed(container->ser);
        } else {
          series_append_cell(container->ser, key);
          series_append_cell(container->ser, v);
        }
        return;
      }
      // Integer keys on blocks are handled together with parens below.
      [[fallthrough]];
    case T_PAREN:
      if (key->type == T_INTEGER) {
        if (key->i < 1 || key->i > value_len(container)) raise_error("out-of-range");
        container->ser->cells[container->pos + key->i - 1] = *v;
        series_changed(container->ser);
      }
      return;
    case T_STRING: case T_BINARY:
      if (key->type == T_INTEGER) {
        if (key->i < 1 || key->i > value_len(container)) raise_error("out-of-range");
        uint8_t b;
        // The byte stored is the char's code, the low 8 bits of an integer, or the first byte of
        // the formed value (0 when it forms to nothing).
        if (v->type == T_CHAR) b = v->c;
        else if (v->type == T_INTEGER) b = (uint8_t)v->i;
        else {
          std::string f = form_value(v);
          b = f.empty() ? 0 : (uint8_t)f[0];
        }
        container->ser->bytes[container->pos + key->i - 1] = b;
      }
      return;
    case T_IMAGE: {
      ImageBuf* img = container->img;
      if (!img || key->type != T_INTEGER || v->type != T_TUPLE) return;
      // Writes outside the pixel range are dropped silently, unlike reads, which raise
      // out-of-range.
      if (key->i < 1 || key->i > (int64_t)img->w * img->h) return;
      uint8_t* p = img->px + (key->i - 1) * 4;
      p[0] = v->bytes[0]; p[1] = v->bytes[1]; p[2] = v->bytes[2];
      // A three-byte tuple stores 0 in the alpha byte.
      p[3] = v->extra >= 4 ? v->bytes[3] : 0;
      return;
    }
    case T_DATE:
      if (holder && holder->type == T_DATE) set_date_part(holder, key, v);
      return;
    case T_STRUCT:
      if (!is_any_word(key->type)) raise_error("no-field", "?");
      if (!g_hooks.struct_set_field(container, key->word.sym, v)) raise_error("no-field", symbol_text(key->word.sym));
      return;
    default:
      return;
  }
}

}  // namespace

void eval_set_path(Value* out, const Value* pathv, Series* blk, int32_t& idx) {
  // The path value is copied before do_next evaluates the expression that follows it and moves idx
  // on, so the right-hand side is evaluated before any part of the path is looked up.
  Value path_copy = *pathv;
  do_next(out, blk, idx);
  assign_set_path(&path_copy, out);
}

void assign_set_path(const Value* pathv, const Value* value) {
  const Value* out = value;
  Series* path = pathv->ser;
  // Paths of fewer than two elements have no container and key, so nothing is assigned.
  if (!path || path->len < 2) return;
  Value cur;
  Value* holder;
  first_value(&cur, path, true, &holder);
  int32_t last = path->len - 1;
  // Objects, and structs reached through their struct fields, are walked
  // down to the container of the last element.
  for (int32_t at = 1; at < last && (cur.type == T_OBJECT || cur.type == T_STRUCT); at++) {
    Value sel;
    prepare_selector(&sel, &path->cells[at]);
    if (!is_any_word(sel.type)) raise_error("no-field", "?");
    if (cur.type == T_STRUCT) {
      if (!g_hooks.struct_get_field(&cur, sel.word.sym, &cur)) raise_error("no-field", symbol_text(sel.word.sym));
      // A struct field's value comes from the hook, not from a cell here, so there is no holder to
      // write back to.
      holder = nullptr;
      continue;
    }
    Value* cell = context_get(cur.ctx, sel.word.sym);
    if (!cell) raise_error("no-field", symbol_text(sel.word.sym));
    holder = cell;
    cur = *cell;
  }
  Value key;
  // The last element is the key: for a/b/c with a an object holding object b, the walk stops at b
  // and c names the field to set.
  prepare_selector(&key, &path->cells[last]);
  assign_into(&cur, holder, &key, out);
}
