// The plain checksums of checksum: the default 24-bit CRC and the Internet
// checksum of /tcp (RFC 1071).
#pragma once
#include <cstddef>
#include <cstdint>

// 24-bit CRC with polynomial 0x864CFB; the register is seeded with the
// length plus the first byte. Empty data gives 0.
uint32_t crc24(const uint8_t* data, size_t n);
// Ones' complement of the ones' complement sum of big-endian 16-bit words;
// an odd last byte is the high half of a final word. Empty data gives 65535.
uint32_t internet_checksum(const uint8_t* data, size_t n);
