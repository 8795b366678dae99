// Natives that re-encode bytes: enbase, debase, dehex, to-hex, checksum,
// compress and decompress. The algorithms live in their own files (md5,
// sha1, hmac, crc, text_hash, base_encoding, inflate, deflate); the handlers
// here only pick the bytes out of their arguments and wrap the results.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include "codec/base_encoding.h"
#include "codec/crc.h"
#include "codec/deflate.h"
#include "codec/hmac.h"
#include "codec/inflate.h"
#include "codec/md5.h"
#include "codec/sha1.h"
#include "codec/text_hash.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/symbols.h"
#include "natives/native.h"

namespace {

// A binary is encoded and compressed whole, from its head: its position is
// ignored. Text (and checksum's binaries) are taken from the position.
std::string_view whole_binary(const Value* v) {
  if (!v->ser) return {};
  return std::string_view((const char*)v->ser->bytes, (size_t)v->ser->len);
}

const uint8_t* ubytes(std::string_view s) { return (const uint8_t*)s.data(); }

Value* ret_binary(Value* r, const void* data, size_t n) {
  *r = make_binary(data, n);
  return r;
}

// The base of enbase and debase: the /base argument when it is an integer.
int base_arg(const Value* a, int count) {
  if (count > 2 && ref(a, 1) && a[2].type == T_INTEGER) {
    int64_t b = a[2].i;
    return (b == 2 || b == 16) ? (int)b : 64;
  }
  return 64;
}

// enbase value /base base-value
Value* n_enbase(Value* r, Value* a, int count) {
  std::string_view bytes;
  if (a[0].type == T_BINARY) bytes = whole_binary(&a[0]);
  else if (a[0].type == T_STRING) bytes = value_bytes(&a[0]);
  else return ret_string(r, "");
  return ret_string(r, encode_base(bytes, base_arg(a, count)));
}

// debase value /base base-value
Value* n_debase(Value* r, Value* a, int count) {
  if (a[0].type != T_STRING) return ret_binary(r, "", 0);
  const std::string out = decode_base(value_bytes(&a[0]), base_arg(a, count));
  return ret_binary(r, out.data(), out.size());
}

Value* n_dehex(Value* r, Value* a, int) {
  if (a[0].type != T_STRING) return ret_value(r, &a[0]);
  return ret_string(r, decode_percent(value_bytes(&a[0])));
}

Value* n_to_hex(Value* r, Value* a, int) {
  int64_t n = 0;
  switch (a[0].type) {
    case T_INTEGER: n = a[0].i; break;
    case T_CHAR: n = a[0].c; break;
    case T_DECIMAL:
      // Rounded half away from zero; only the low 32 bits are kept, so
      // reduce in floating point first rather than overflow an integer.
      if (std::isfinite(a[0].d)) {
        double m = std::fmod(std::round(a[0].d), 4294967296.0);
        n = (int64_t)(m < 0 ? m + 4294967296.0 : m);
      }
      break;
    default: break;
  }
  return ret_string(r, hex32(n), T_ISSUE);
}

// checksum data /tcp /secure /hash size /method word /key key-value
enum { kData, kTcp, kSecure, kHash, kSize, kMethod, kWord, kKey, kKeyValue, kChecksumSlots };

Value* n_checksum(Value* r, Value* a, int count) {
  if (!is_byte_series(a[kData].type))
    raise_expect_arg("checksum", "data", "any-string! binary!");
  Slots args{a, count};
  const std::string_view data = value_bytes(&a[kData]);

  bool md5_method = false;
  if (args.flag(kMethod)) {
    const Value* w = kWord < count ? &a[kWord] : nullptr;
    if (!w || (w->type != T_WORD && w->type != T_LIT_WORD)) raise_expect_arg("checksum", "word", "word!");
    const char* name = symbol_text(w->word.sym);
    if (!strcasecmp(name, "md5")) md5_method = true;
    else if (strcasecmp(name, "sha1")) raise_error("invalid-arg", name);
  }

  if (args.flag(kKey)) {
    const Value* key = &a[kKeyValue];
    if (kKeyValue >= count || !is_byte_series(key->type))
      raise_expect_arg("checksum", "key-value", "any-string! binary!");
    const std::string_view k = value_bytes(key);
    uint8_t mac[20];
    if (md5_method && !args.flag(kTcp)) {
      hmac_md5(k.data(), k.size(), data.data(), data.size(), mac);
      return ret_binary(r, mac, 16);
    }
    hmac_sha1(k.data(), k.size(), data.data(), data.size(), mac);
    return ret_binary(r, mac, 20);
  }
  if (args.flag(kSecure) || args.flag(kMethod)) {
    uint8_t digest[20];
    if (md5_method) {
      md5(data.data(), data.size(), digest);
      return ret_binary(r, digest, 16);
    }
    sha1(data.data(), data.size(), digest);
    return ret_binary(r, digest, 20);
  }
  if (args.flag(kTcp)) return ret_int(r, internet_checksum(ubytes(data), data.size()));
  if (args.flag(kHash)) {
    const Value* size = &a[kSize];
    if (kSize >= count || size->type != T_INTEGER) raise_expect_arg("checksum", "size", "integer!");
    const uint32_t h = case_insensitive_hash(ubytes(data), data.size());
    return ret_int(r, size->i > 1 ? (int64_t)(h % (uint64_t)size->i) : 0);
  }
  return ret_int(r, crc24(ubytes(data), data.size()));
}

Value* n_compress(Value* r, Value* a, int) {
  std::string_view bytes;
  if (a[0].type == T_BINARY) bytes = whole_binary(&a[0]);
  else if (a[0].type == T_STRING) bytes = value_bytes(&a[0]);
  else return ret_value(r, &a[0]);
  std::string out;
  if (!compress_with_length(ubytes(bytes), bytes.size(), out)) return ret_none(r);
  return ret_binary(r, out.data(), out.size());
}

// The decoder writes straight into collector memory, which then becomes the
// result string's buffer, so large outputs are never copied. Text buffers
// are atomic: the collector does not scan them.
void* gc_resize(void* data, size_t used, size_t capacity) {
  void* p = gc_try_alloc_atomic(capacity);
  if (p && used) std::memcpy(p, data, used);
  return p;
}

// The first buffer's size: the length trailer that compress writes, when
// it is plausible. Data from elsewhere may end in anything, so a trailer
// beyond 32 times the input (rarer than that for real data) is not taken
// and the buffer grows as it goes.
size_t expected_length(std::string_view in) {
  if (in.size() < 6) return 1024;
  const uint8_t* t = ubytes(in) + in.size() - 4;
  const size_t trailer = t[0] | t[1] << 8 | t[2] << 16 | (size_t)t[3] << 24;
  return trailer <= in.size() * 32 ? trailer : 1024;
}

// The result is a string, which holds at most INT32_MAX - 1 bytes (one more
// for its terminator); a stream that would decode to more gives none, like
// any other stream that cannot be decoded. The length trailer that compress
// writes only sizes the first buffer; it is never trusted for the result.
Value* n_decompress(Value* r, Value* a, int) {
  if (a[0].type != T_BINARY) return ret_value(r, &a[0]);
  const std::string_view in = whole_binary(&a[0]);
  InflateOutput out;
  out.resize = gc_resize;
  out.release = [](void*) {};
  out.expected_size = expected_length(in);
  if (!inflate_zlib(ubytes(in), in.size(), out, (size_t)INT32_MAX - 1)) return ret_none(r);
  if (out.capacity < out.size + 1) {
    out.data = (uint8_t*)gc_resize(out.data, out.size, out.size + 1);
    if (!out.data) return ret_none(r);
    out.capacity = out.size + 1;
  }
  const int32_t capacity = (int32_t)std::min(out.capacity - 1, (size_t)INT32_MAX - 1);
  set_series(r, T_STRING, series_over_bytes(K_TEXT, out.data, (int32_t)out.size, capacity));
  return r;
}

const NativeRow rows[] = {
    {"enbase", "value /base base-value", n_enbase},
    {"debase", "value /base base-value", n_debase},
    {"dehex", "value", n_dehex},
    {"to-hex", "value", n_to_hex},
    {"checksum", "data /tcp /secure /hash size /method word /key key-value", n_checksum},
    {"compress", "data", n_compress},
    {"decompress", "data", n_decompress},
};

}  // namespace

NATIVE_FAMILY(encoding_natives_family, rows);
