// Whole-file reads straight into series: regular files at their size in
// one read, pipes and devices on to their end.
#include "ports/file_io.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include "core/error.h"
#include "core/series.h"
#include "platform/fd_io.h"
#include "platform/files.h"
#include "ports/port.h"

Series* read_file_range(int fd, int64_t offset, size_t size) {
  if (size > INT32_MAX - 1) return nullptr;
  // A plain copy into memory of our own: the file stays free for everyone
  // else to write, truncate or delete, and the value keeps what was read.
  Series* s = new_byte_buffer(K_TEXT, size);
  int64_t got = size ? read_at(fd, s->bytes, size, offset) : 0;
  if (got < 0) return nullptr;
  series_set_len(s, (int32_t)got);
  return s;
}

Series* read_file_series(const std::string& path, int64_t limit) {
  OpenFile f(open_file(path, OpenFor::kReading));
  if (f.fd < 0) return nullptr;
  FileInfo info = descriptor_info(f.fd);
  if (info.kind == FileKind::kMissing) return nullptr;
  constexpr int64_t kMaxSeries = INT32_MAX - 1;
  // Regular files are read in one go at their size; pipes and files whose
  // size the system does not know (such as those under /proc) are read
  // until their end.
  int64_t want = info.kind == FileKind::kRegular ? info.size : 0;
  if (limit >= 0 && want > limit) want = limit;
  if (want > kMaxSeries) raise_error("out-of-range");
  Series* s = read_file_range(f.fd, 0, (size_t)want);
  if (!s) return nullptr;
  int64_t got = s->len;
  if (want > 0 && !seek_file(f.fd, got)) return nullptr;
  if (got < want || (limit >= 0 && got >= limit)) return s;
  // The file may have grown, or its size was unknown (pipes, devices,
  // files under /proc): read on to its end, as far as a series may grow.
  // Input that goes on past that (/dev/zero, a writer that never stops)
  // cannot be read whole.
  int64_t room = std::max<int64_t>(0, kMaxSeriesLength - got);
  bool by_part = limit >= 0 && limit - got <= room;
  std::vector<std::string> pieces;
  bool more = false;
  int64_t extra = read_pieces(f.fd, (size_t)(by_part ? limit - got : room), pieces, by_part ? nullptr : &more);
  if (extra < 0) return nullptr;
  if (more) raise_error("out-of-range");
  if (extra == 0) return s;
  Series* all = new_byte_buffer(K_TEXT, (size_t)(got + extra));
  std::memcpy(all->bytes, s->bytes, (size_t)got);
  size_t at = (size_t)got;
  for (std::string& p : pieces) {
    std::memcpy(all->bytes + at, p.data(), p.size());
    at += p.size();
    std::string().swap(p);
  }
  return all;
}
