// parse: a recursive-descent matcher of string, binary and block input
// against a block of rules (ordered alternatives, no backtracking inside a
// sequence), and the /all split mode for a char or string delimiter.
#include <cstring>
#include <string>
#include <vector>
#include "core/equal.h"
#include "core/error.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "natives/compare.h"
#include "natives/convert.h"
#include "natives/native.h"

namespace {

enum Keyword {
  KW_NONE_MATCH = -1,
  KW_END, KW_NONE, KW_SKIP, KW_SOME, KW_ANY, KW_OPT, KW_TO, KW_THRU,
  KW_COPY, KW_SET, KW_NOT, KW_AND, KW_INTO, KW_BAR, KW_COUNT
};

// Keywords are recognised by exact spelling: a table indexed by symbol id
// (the keywords are interned early, so it stays small).
// Keywords by symbol: filled at the first parse, read for nearly every
// rule cell every time a rule is tried, so kept to a bounds check and a load.
std::vector<int8_t> g_keywords;

void fill_keywords() {
  const char* names[KW_COUNT] = {"end", "none", "skip", "some", "any", "opt", "to",
                                 "thru", "copy", "set", "not", "and", "into", "|"};
  for (int k = 0; k < KW_COUNT; k++) {
    int32_t sym = intern_symbol(names[k]);
    if ((size_t)sym >= g_keywords.size()) g_keywords.resize((size_t)sym + 1, (int8_t)KW_NONE_MATCH);
    g_keywords[(size_t)sym] = (int8_t)k;
  }
}

inline Keyword keyword_of(const Value* v) {
  if (v->type != T_WORD) return KW_NONE_MATCH;
  uint32_t sym = (uint32_t)v->word.sym;
  return sym < g_keywords.size() ? (Keyword)g_keywords[sym] : KW_NONE_MATCH;
}

bool is_bar(const Value* v) { return keyword_of(v) == KW_BAR; }

struct Input {
  Series* ser;
  int type;             // T_STRING, T_BINARY, T_BLOCK or (through into) T_PAREN
  bool bytes;           // string or binary
  bool case_sensitive;  // /case
  bool all;             // /all: white space is not skipped
  bool skip_space;      // string or binary input without /all
  // Parens in the rules may change the input, so its end is read afresh.
  int32_t end() const { return ser->len; }
};

Input make_input(const Value* v, bool case_sensitive, bool all) {
  bool bytes = v->type == T_STRING || v->type == T_BINARY;
  return Input{v->ser, v->type, bytes, case_sensitive, all, bytes && !all};
}

inline bool is_space_byte(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_space(const Input& in, int32_t& idx) {
  if (!in.skip_space) return;
  while (idx < in.end() && is_space_byte(in.ser->bytes[idx])) idx++;
}

bool match_block(const Input& in, Series* rules, int32_t rpos, int32_t& idx);
bool match_item(const Input& in, Series* rules, int32_t& ri, int32_t& idx);

// Index just past the rule item starting at ri: a count or a keyword
// takes the rule after it along, copy and set their word and rule.
int32_t rule_end(Series* rules, int32_t ri) {
  int32_t n = rules->len;
  while (ri < n) {
    const Value* v = &rules->cells[ri];
    if (v->type == T_INTEGER) { ri++; continue; }
    switch (keyword_of(v)) {
      case KW_SOME: case KW_ANY: case KW_OPT: case KW_TO: case KW_THRU:
      case KW_NOT: case KW_AND: case KW_INTO:
        ri++;
        continue;
      case KW_COPY: case KW_SET:
        ri += 2;
        continue;
      default: return ri + 1;
    }
  }
  return ri < n ? ri : n;
}

// What a rule word stands for: a word naming a block, char, text, binary,
// bitset, word, lit-word or datatype stands for that value; a word naming
// anything else (or nothing) for itself.
const Value* resolve_rule_word(const Value* w) {
  const Value* v = lookup_word(w);
  if (!v) return w;
  switch (v->type) {
    case T_BLOCK: case T_CHAR: case T_STRING: case T_BITSET: case T_WORD: case T_LIT_WORD:
    case T_DATATYPE: case T_BINARY: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG:
      return v;
    default: return w;
  }
}

bool bytes_equal_at(const Input& in, int32_t idx, std::string_view needle) {
  if ((int64_t)idx + (int64_t)needle.size() > in.end()) return false;
  return bytes_equal(in.ser->bytes + idx, (const uint8_t*)needle.data(), needle.size(), in.case_sensitive);
}

// The text a terminal matches in byte input: strings and the other text
// types by their characters (a tag with its angle brackets), binaries by
// their bytes. False for values that match no text.
bool terminal_text(const Value* rule, std::string& buf, std::string_view& out) {
  switch (rule->type) {
    case T_STRING: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_BINARY:
      out = value_bytes(rule);
      return true;
    case T_TAG:
      buf = "<";
      buf += value_bytes(rule);
      buf += '>';
      out = buf;
      return true;
    default: return false;
  }
}

bool match_terminal(const Input& in, const Value* rule, int32_t& idx) {
  if (idx >= in.end()) return false;
  if (in.bytes) {
    uint8_t b = in.ser->bytes[idx];
    if (rule->type == T_CHAR) {
      bool eq = in.case_sensitive ? b == rule->c : fold_ascii(b) == fold_ascii(rule->c);
      if (eq) idx++;
      return eq;
    }
    if (rule->type == T_BITSET) {
      if (!bitset_has(rule, b)) return false;
      idx++;
      return true;
    }
    if (rule->type == T_STRING) {
      std::string_view text = value_bytes(rule);
      if (!bytes_equal_at(in, idx, text)) return false;
      idx += (int32_t)text.size();
      return true;
    }
    std::string buf;
    std::string_view text;
    if (!terminal_text(rule, buf, text)) return false;
    bool exact = in.case_sensitive || rule->type == T_BINARY;
    Input probe = in;
    probe.case_sensitive = exact;
    if (!bytes_equal_at(probe, idx, text)) return false;
    idx += (int32_t)text.size();
    return true;
  }
  const Value* e = &in.ser->cells[idx];
  bool eq;
  if (is_any_word(e->type) && is_any_word(rule->type)) {
    eq = same_word(e->word.sym, rule->word.sym);
  } else if (!in.case_sensitive && e->type == rule->type && is_any_string(e->type)) {
    eq = compare_bytes(value_bytes(e), value_bytes(rule), false) == 0;
  } else if (!in.case_sensitive && e->type == T_CHAR && rule->type == T_CHAR) {
    eq = fold_ascii(e->c) == fold_ascii(rule->c);
  } else {
    eq = values_equal(e, rule, false);
  }
  if (eq) idx++;
  return eq;
}

bool match_datatype(const Input& in, const Value* dt, int32_t& idx) {
  if (idx >= in.end()) return false;
  if (!in.bytes && dt->i != T_NONE && in.ser->cells[idx].type != dt->i) return false;
  idx++;
  return true;
}

// The word a copy, set or set-word names: its own context, else the
// global one, where it is added when missing.
void set_rule_word(const Value* word, const Value* v) {
  Value w = *word;
  w.type = T_WORD;
  set_word_value(&w, v);
}

// The first index from idx on where the rule matches, for to and thru.
// Plain texts, chars and bitsets are searched directly; other rules are
// tried at each index in turn.
bool find_rule(const Input& in, Series* rules, int32_t sub, int32_t& idx, bool thru) {
  const Value* r = sub < rules->len ? &rules->cells[sub] : nullptr;
  if (r && r->type == T_WORD && keyword_of(r) == KW_NONE_MATCH) r = resolve_rule_word(r);
  if (r && keyword_of(r) == KW_END) {
    idx = in.end();
    return true;
  }
  if (r && in.bytes && (r->type == T_CHAR || r->type == T_BITSET || r->type == T_STRING)) {
    const uint8_t* data = in.ser->bytes;
    std::string_view text = r->type == T_STRING ? value_bytes(r) : std::string_view();
    // A first byte that has no other case can be found with memchr.
    int first = r->type == T_CHAR ? r->c : !text.empty() ? (uint8_t)text[0] : -1;
    bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    bool exact_first = first >= 0 && (in.case_sensitive || !letter);
    for (int32_t i = idx; i < in.end(); i++) {
      if (exact_first) {
        const void* hit = std::memchr(data + i, first, (size_t)(in.end() - i));
        if (!hit) return false;
        i = (int32_t)((const uint8_t*)hit - data);
      }
      int32_t j = i;
      if (r->type == T_STRING) {
        if (!bytes_equal_at(in, i, text)) continue;
        j = i + (int32_t)text.size();
      } else if (!match_terminal(in, r, j)) {
        continue;
      }
      idx = thru ? j : i;
      return true;
    }
    return false;
  }
  for (int32_t i = idx; i <= in.end(); i++) {
    int32_t t = sub, j = i;
    if (match_item(in, rules, t, j)) {
      idx = thru ? j : i;
      return true;
    }
  }
  return false;
}

// A new series holding the input between two indexes.
Value copy_input(const Input& in, int32_t from, int32_t to) {
  if (to > in.end()) to = in.end();
  if (from > to) from = to;
  Value v;
  if (in.bytes) {
    std::string_view part((const char*)in.ser->bytes + from, (size_t)(to - from));
    if (in.type == T_BINARY) v = make_binary(part.data(), part.size());
    else v = make_string(part);
  } else {
    set_series(&v, in.type == T_PAREN ? T_PAREN : T_BLOCK, copy_series(in.ser, from, to - from));
  }
  return v;
}

bool match_into(const Input& in, const Value* rule, int32_t& idx) {
  if (in.bytes || idx >= in.end()) return false;
  if (rule->type == T_WORD) rule = resolve_rule_word(rule);
  if (rule->type != T_BLOCK) return false;
  const Value* e = &in.ser->cells[idx];
  if (!(e->type == T_STRING || e->type == T_BINARY || e->type == T_BLOCK || e->type == T_PAREN)) return false;
  Input inner = make_input(e, in.case_sensitive, in.all);
  int32_t j = e->pos;
  if (!match_block(inner, rule->ser, rule->pos, j) || j < inner.end()) return false;
  idx++;
  return true;
}

// The char or charset a repeated rule matches in text, when it is one:
// matching it runs no code, so it can be resolved once for the whole run
// instead of once for every byte.
const Value* byte_class_rule(const Input& in, Series* rules, int32_t sub) {
  if (!in.bytes) return nullptr;
  const Value* r = &rules->cells[sub];
  if (r->type == T_WORD) {
    if (keyword_of(r) != KW_NONE_MATCH) return nullptr;
    r = resolve_rule_word(r);
  }
  return r->type == T_BITSET || r->type == T_CHAR ? r : nullptr;
}

// some, any and opt: repeat while the rule matches and moves the input on.
bool match_repeat(const Input& in, Series* rules, int32_t sub, int32_t& idx, Keyword kw) {
  int matched = 0;
  if (const Value* r = byte_class_rule(in, rules, sub)) {
    for (;;) {
      int32_t save = idx;
      skip_space(in, idx);
      if (!match_terminal(in, r, idx)) {
        idx = save;
        break;
      }
      matched++;
      if (kw == KW_OPT) break;
    }
    return kw != KW_SOME || matched > 0;
  }
  for (;;) {
    int32_t save = idx;
    skip_space(in, idx);
    int32_t t = sub;
    if (!match_item(in, rules, t, idx)) {
      idx = save;
      break;
    }
    matched++;
    if (idx == save || kw == KW_OPT) break;
  }
  return kw != KW_SOME || matched > 0;
}

bool match_word_item(const Input& in, Series* rules, int32_t& ri, int32_t& idx, const Value* r) {
  Keyword kw = keyword_of(r);
  int32_t start = ri;
  ri++;
  switch (kw) {
    case KW_END: return idx >= in.end();
    case KW_NONE: return true;
    case KW_SKIP:
      if (idx >= in.end()) return false;
      idx++;
      return true;
    case KW_SOME: case KW_ANY: case KW_OPT: {
      if (ri >= rules->len) return false;
      int32_t sub = ri;
      ri = rule_end(rules, sub);
      return match_repeat(in, rules, sub, idx, kw);
    }
    case KW_TO: case KW_THRU: {
      if (ri >= rules->len) return false;
      int32_t sub = ri;
      ri = rule_end(rules, sub);
      return find_rule(in, rules, sub, idx, kw == KW_THRU);
    }
    case KW_NOT: case KW_AND: {
      if (ri >= rules->len) return false;
      int32_t sub = ri, t = sub, probe = idx;
      ri = rule_end(rules, sub);
      bool ok = match_item(in, rules, t, probe);
      return kw == KW_NOT ? !ok : ok;
    }
    case KW_COPY: case KW_SET: {
      if (kw == KW_SET && in.bytes) raise_error("invalid-arg", "set");
      if (ri + 1 >= rules->len || !is_any_word(rules->cells[ri].type)) return false;
      Value word = rules->cells[ri];
      int32_t sub = ri + 1, from = idx;
      ri = rule_end(rules, start);
      int32_t t = sub;
      if (!match_item(in, rules, t, idx)) return false;
      Value v;
      if (idx <= from) set_none(&v);
      else if (kw == KW_COPY) v = copy_input(in, from, idx);
      else if (from < in.end()) v = in.ser->cells[from];
      else set_none(&v);
      set_rule_word(&word, &v);
      return true;
    }
    case KW_INTO:
      if (ri >= rules->len) return false;
      return match_into(in, &rules->cells[ri++], idx);
    case KW_BAR: return false;
    default: break;
  }
  const Value* v = resolve_rule_word(r);
  if (v->type == T_BLOCK) return match_block(in, v->ser, v->pos, idx);
  if (v->type == T_DATATYPE) return match_datatype(in, v, idx);
  return match_terminal(in, v, idx);
}

// One rule item at ri: ri moves past the whole item (also when it fails),
// and a failed item leaves idx where it was.
bool match_item(const Input& in, Series* rules, int32_t& ri, int32_t& idx) {
  int32_t start_ri = ri, start = idx;
  const Value* r = &rules->cells[ri];
  bool ok;
  switch (r->type) {
    case T_INTEGER: {
      int64_t n = r->i;
      int32_t sub = ++ri;
      if (sub >= rules->len) { ok = false; break; }
      ri = rule_end(rules, sub);
      ok = true;
      for (int64_t k = 0; k < n && ok; k++) {
        skip_space(in, idx);
        int32_t t = sub;
        ok = match_item(in, rules, t, idx);
      }
      break;
    }
    case T_BLOCK:
      ri++;
      ok = match_block(in, r->ser, r->pos, idx);
      break;
    case T_PAREN: {
      ri++;
      Value out;
      Value code = *r;
      do_series(&out, code.ser, code.pos);
      ok = true;
      break;
    }
    case T_SET_WORD: {
      ri++;
      Value here;
      set_series(&here, in.type, in.ser, idx);
      set_rule_word(r, &here);
      ok = true;
      break;
    }
    case T_WORD: ok = match_word_item(in, rules, ri, idx, r); break;
    case T_DATATYPE:
      ri++;
      ok = match_datatype(in, r, idx);
      break;
    default:
      ri++;
      ok = match_terminal(in, r, idx);
      break;
  }
  if (!ok) {
    idx = start;
    ri = rule_end(rules, start_ri);
  }
  return ok;
}

// A rule block: alternatives separated by |, each a sequence of items
// matched in turn from the index the alternative started at.
bool match_block(const Input& in, Series* rules, int32_t rpos, int32_t& idx) {
  check_stack_depth();
  int32_t ri = rpos, alt_start = idx;
  for (;;) {
    if (ri >= rules->len || is_bar(&rules->cells[ri])) return true;
    skip_space(in, idx);
    if (match_item(in, rules, ri, idx)) continue;
    idx = alt_start;
    while (ri < rules->len && !is_bar(&rules->cells[ri])) ri++;
    if (ri >= rules->len) return false;
    ri++;
  }
}

// /all with a char or text delimiter: the pieces between delimiters.
void split_input(Value* out, const Value* input, const Value* rules) {
  std::string_view text = value_bytes(input);
  std::string_view delim;
  char one;
  if (rules->type == T_CHAR) {
    one = (char)rules->c;
    delim = std::string_view(&one, 1);
  } else {
    delim = value_bytes(rules);
  }
  *out = make_block(8);
  if (delim.empty()) {
    series_append_cell(out->ser, input);
    return;
  }
  size_t p = 0;
  for (;;) {
    size_t at = text.find(delim, p);
    Value piece = make_string(text.substr(p, at == std::string_view::npos ? std::string_view::npos : at - p));
    series_append_cell(out->ser, &piece);
    if (at == std::string_view::npos) break;
    p = at + delim.size();
  }
}

Value* n_parse(Value* r, Value* a, int count) {
  Value input = a[0], rules = a[1];
  bool all = count > 2 && is_true(&a[2]);
  bool case_sensitive = count > 3 && is_true(&a[3]);
  bool bytes = input.type == T_STRING || input.type == T_BINARY;
  if (!bytes && input.type != T_BLOCK) return ret_logic(r, false);
  if (g_keywords.empty()) fill_keywords();
  if (rules.type == T_BLOCK) {
    Input in = make_input(&input, case_sensitive, all);
    int32_t idx = input.pos;
    bool ok = match_block(in, rules.ser, rules.pos, idx);
    return ret_logic(r, ok && idx >= in.end());
  }
  if (all && bytes && (rules.type == T_CHAR || is_byte_series(rules.type))) {
    split_input(r, &input, &rules);
    return r;
  }
  return ret_logic(r, false);
}

const NativeRow rows[] = {
    {"parse", "input rules /all /case", n_parse},
};

}  // namespace

NATIVE_FAMILY(parse_natives_family, rows);
