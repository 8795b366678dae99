// Whole-file transfers shared by read, write, save and file ports: reading
// straight into a series, and writes that never leave a half-written file
// behind a report of success.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "core/value.h"
#include "platform/fd_io.h"


// A new byte series holding up to size bytes from offset of the file open
// on fd (fewer only where the file ends sooner); null on a read error.
Series* read_file_range(int fd, int64_t offset, size_t size);

// Reads a file (at most limit bytes when limit >= 0) into a new byte series;
// null when it cannot be opened or read, or is too large for a series.
Series* read_file_series(const std::string& path, int64_t limit);

// Replaces the file's contents with the pieces. The data goes to a temporary
// file beside the target that is renamed over it once every byte is written
// and closed, so a failure leaves the old contents as they were. Files that
// cannot be replaced that way (devices, pipes, files with several links, or
// a directory we may not create files in) are written in place, after the
// space for the new contents is reserved, so a full disk leaves them whole.
bool replace_file(const std::string& path, const std::vector<std::string_view>& pieces);
// Appends the pieces; a failed append is cut back to the old length.
bool append_file(const std::string& path, const std::vector<std::string_view>& pieces);
