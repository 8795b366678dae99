// HMAC (RFC 2104) with a 64-byte block for both digests: keys longer than a
// block are hashed first, then H((K ^ opad) || H((K ^ ipad) || data)).
#include "codec/hmac.h"
#include <cstring>
#include "codec/md5.h"
#include "codec/sha1.h"

namespace {

// The key padded (or first hashed, then padded) to one block.
template <typename Digest>
void block_key(const void* key, size_t key_len, uint8_t out[64], Digest digest) {
  std::memset(out, 0, 64);
  if (key_len > 64) digest(key, key_len, out);
  else if (key_len > 0) std::memcpy(out, key, key_len);
}

void xor_pad(const uint8_t key[64], uint8_t pad_byte, uint8_t out[64]) {
  for (int i = 0; i < 64; i++) out[i] = key[i] ^ pad_byte;
}

}  // namespace

void hmac_md5(const void* key, size_t key_len, const void* data, size_t n, uint8_t mac[16]) {
  uint8_t k[64], pad[64], inner[16];
  block_key(key, key_len, k, [](const void* p, size_t len, uint8_t* d) { md5(p, len, d); });
  Md5 m;
  xor_pad(k, 0x36, pad);
  md5_init(&m);
  md5_update(&m, pad, 64);
  md5_update(&m, data, n);
  md5_final(&m, inner);
  xor_pad(k, 0x5c, pad);
  md5_init(&m);
  md5_update(&m, pad, 64);
  md5_update(&m, inner, 16);
  md5_final(&m, mac);
}

void hmac_sha1(const void* key, size_t key_len, const void* data, size_t n, uint8_t mac[20]) {
  uint8_t k[64], pad[64], inner[20];
  block_key(key, key_len, k, [](const void* p, size_t len, uint8_t* d) { sha1(p, len, d); });
  Sha1 s;
  xor_pad(k, 0x36, pad);
  sha1_init(&s);
  sha1_update(&s, pad, 64);
  sha1_update(&s, data, n);
  sha1_final(&s, inner);
  xor_pad(k, 0x5c, pad);
  sha1_init(&s);
  sha1_update(&s, pad, 64);
  sha1_update(&s, inner, 20);
  sha1_final(&s, mac);
}
