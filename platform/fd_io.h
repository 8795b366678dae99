// Whole transfers on file descriptors, shared by the loader and the ports.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes every byte (retrying short writes and interrupted calls), at the
// current offset or, with offset >= 0, at that offset.
bool write_all(int fd, const char* data, size_t n, int64_t offset = -1);
// Reads up to n bytes into dst, at offset or, with offset < 0, from the
// current offset; the count read (short only at the end), or -1 on error.
int64_t read_at(int fd, void* dst, size_t n, int64_t offset);
