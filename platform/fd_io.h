// Whole transfers on file descriptors, shared by the loader and the ports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes every byte (retrying short writes and interrupted calls), at the
// current offset or, with offset >= 0, at that offset.
bool write_all(int fd, const char* data, size_t n, int64_t offset = -1);
// Reads up to n bytes into dst, at offset or, with offset < 0, from the
// current offset; the count read (short only at the end), or -1 on error.
int64_t read_at(int fd, void* dst, size_t n, int64_t offset);

// Reads from the current offset until the input ends, appending pieces of
// up to a few MiB to pieces, and stops once limit bytes have come. A
// device or pipe that never ends (/dev/zero, a writer that goes on) is
// thus held to limit bytes; pieces instead of one growing buffer mean no
// copy at each doubling and no half-again peak. The count read, or -1 on a
// read error; with more given, it tells whether input was left after
// limit bytes (one byte further is read to find out).
int64_t read_pieces(int fd, size_t limit, std::vector<std::string>& pieces, bool* more = nullptr);
