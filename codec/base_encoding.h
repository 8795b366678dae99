// Text encodings of bytes: base 2, 16 and 64 (enbase, debase and the molder's
// binary notation), URL percent-escapes (dehex) and hexadecimal issues (to-hex).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Base 16: two upper-case digits per byte; base 2: eight 0/1 per byte, most
// significant bit first; any other base: standard Base64 with = padding.
std::string encode_base(std::string_view bytes, int base);
// Lenient decoding, the inverse of encode_base: base 16 takes characters in
// pairs (a non-digit counts as 0, a last odd character is ignored); base 2
// and Base64 skip every character outside their alphabet and drop
// leftover bits. Any base other than 2 and 16 is Base64.
std::string decode_base(std::string_view text, int base);
// %XX (either case) becomes the byte XX; everything else is copied.
std::string decode_percent(std::string_view text);
// The low 32 bits as eight upper-case hexadecimal digits.
std::string hex32(int64_t n);
