// The transfer limit and the buffer that collects a transfer under it.
#include "ports/transfer.h"
#include <climits>
#include <cstdlib>
#include "core/series.h"

size_t transfer_limit() {
  const size_t largest = INT32_MAX - 1;  // a series holds at most this many bytes
  const char* text = std::getenv("QX_TRANSFER_LIMIT");
  if (text && *text) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(text, &end, 10);
    if (end && *end == 0 && n > 0) return n < largest ? (size_t)n : largest;
  }
  return (size_t)1 << 30;
}

size_t TransferBuffer::size() const { return data ? (size_t)data->len : 0; }

bool TransferBuffer::append(const void* bytes, size_t n) {
  if (over) return false;
  if (n > limit - size()) {
    over = true;
    return false;
  }
  if (n == 0) return true;
  try {
    // A text series keeps room for the zero after the last byte, so the
    // bytes can be delivered as a string or a binary without a copy.
    if (!data) data = new_series(K_TEXT, n < 16384 ? 16384 : (int32_t)n);
    series_append_bytes(data, bytes, n);
  } catch (...) {
    // Out of memory: called from library callbacks, so nothing may escape.
    over = true;
    return false;
  }
  return true;
}
