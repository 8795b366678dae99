// HMAC (RFC 2104) over MD5 and SHA-1: keyed digests for checksum /key.
#pragma once
#include <cstddef>
#include <cstdint>

void hmac_md5(const void* key, size_t key_len, const void* data, size_t n, uint8_t mac[16]);
void hmac_sha1(const void* key, size_t key_len, const void* data, size_t n, uint8_t mac[20]);
