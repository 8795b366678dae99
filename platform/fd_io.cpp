// Whole transfers on file descriptors: retrying short reads and writes and
// interrupted calls, so callers see all the bytes or a failure.
#include "platform/fd_io.h"
#include <unistd.h>
#include <cerrno>

bool write_all(int fd, const char* data, size_t n, int64_t offset) {
  while (n > 0) {
    size_t chunk = n > (1u << 30) ? (1u << 30) : n;
    ssize_t w = offset >= 0 ? pwrite(fd, data, chunk, (off_t)offset) : write(fd, data, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = EIO;
      return false;
    }
    data += w;
    n -= (size_t)w;
    if (offset >= 0) offset += w;
  }
  return true;
}

int64_t read_at(int fd, void* dst, size_t n, int64_t offset) {
  size_t got = 0;
  while (got < n) {
    size_t chunk = n - got > (1u << 30) ? (1u << 30) : n - got;
    ssize_t r = offset >= 0 ? pread(fd, (char*)dst + got, chunk, (off_t)(offset + (int64_t)got))
                            : read(fd, (char*)dst + got, chunk);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += (size_t)r;
  }
  return (int64_t)got;
}

int64_t read_pieces(int fd, size_t limit, std::vector<std::string>& pieces, bool* more) {
  // Pieces start small, as most input is, and grow to a few MiB.
  constexpr size_t kLargestPiece = 4u << 20;
  size_t piece_size = 64u << 10;
  size_t total = 0;
  if (more) *more = false;
  while (total < limit) {
    size_t want = limit - total < piece_size ? limit - total : piece_size;
    if (piece_size < kLargestPiece) piece_size *= 2;
    std::string piece(want, '\0');
    int64_t got = read_at(fd, piece.data(), want, -1);
    if (got < 0) return -1;
    total += (size_t)got;
    if ((size_t)got < want) {  // the input ended
      piece.resize((size_t)got);
      piece.shrink_to_fit();
      if (got) pieces.push_back(std::move(piece));
      return (int64_t)total;
    }
    pieces.push_back(std::move(piece));
  }
  if (more) {
    char probe;
    int64_t got = read_at(fd, &probe, 1, -1);
    if (got < 0) return -1;
    *more = got > 0;
  }
  return (int64_t)total;
}
