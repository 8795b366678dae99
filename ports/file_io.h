// Whole-file reads straight into series, shared by read and file ports.
// (Whole-file writes are in platform/file_write.h.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/value.h"

// A new byte series holding up to size bytes from offset of the file open
// on fd (fewer only where the file ends sooner); null on a read error.
Series* read_file_range(int fd, int64_t offset, size_t size);

// Reads a file (at most limit bytes when limit >= 0) into a new byte series;
// null when it cannot be opened or read, or is too large for a series.
Series* read_file_series(const std::string& path, int64_t limit);
