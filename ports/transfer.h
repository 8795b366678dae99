// What every protocol client shares: the bound on how much one read may
// take in from a server, and the buffer that collects a transfer under it.
// A server that sends without end, or a file larger than memory, ends the
// transfer as a failure instead of exhausting memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/value.h"

// The most bytes one read of a url takes in: a body, a file, a listing, or
// all messages of a mailbox together. 1 GiB unless QX_TRANSFER_LIMIT sets
// another count of bytes (up to the largest series).
size_t transfer_limit();

// Bytes collected into a byte series, refused past the limit.
struct TransferBuffer {
  Series* data = nullptr;
  size_t limit = transfer_limit();
  bool over = false;  // the server offered more than the limit

  // False, and nothing kept, when the bytes would pass the limit or cannot
  // be allocated.
  bool append(const void* bytes, size_t n);
  size_t size() const;
};
