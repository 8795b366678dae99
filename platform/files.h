// The file system by name: opening files, what a path names, directories,
// renames and deletes, the working directory. A thin layer over the system
// calls, so the ports and the loader deal in paths and answers, not in
// flags and stat records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class FileKind : uint8_t { kMissing, kRegular, kDirectory, kOther };

struct FileInfo {
  FileKind kind = FileKind::kMissing;  // also when the path cannot be looked at
  int64_t size = 0;
};

enum class OpenFor : uint8_t {
  kReading,
  kReadingWriting,  // the file must exist
  kNewContents,     // read and write, the file created or emptied
};
// A descriptor on the file at path, closed on exec; -1 when it cannot be
// opened or is a directory (which opens for reading, but is not a file).
int open_file(const std::string& path, OpenFor how);
// Closes fd; false when the system reports a write that failed only now
// (full disks, network file systems).
bool close_file(int fd);
// Owns a descriptor: closed when it goes out of scope, or by close(),
// which says whether every write reached the file.
struct OpenFile {
  int fd;
  explicit OpenFile(int f) : fd(f) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) close_file(fd);
  }
  bool close() {
    int f = fd;
    fd = -1;
    return close_file(f);
  }
};
// Moves the file offset of fd, from which reads without an offset go on.
bool seek_file(int fd, int64_t offset);
// Cuts (or extends) the file open on fd to size bytes.
bool set_file_size(int fd, int64_t size);

// What the path names, following symbolic links.
FileInfo path_info(const std::string& path);
// What an open file descriptor refers to.
FileInfo descriptor_info(int fd);
inline bool is_directory(const std::string& path) { return path_info(path).kind == FileKind::kDirectory; }

// The absolute path with every link resolved, or "" when it cannot be.
std::string real_path(const std::string& path);
// The process's working directory, or "" when the system cannot give it.
std::string working_directory();

bool make_directory(const std::string& path);
// Renames from to to, never replacing a file that already has the new name.
bool rename_no_replace(const std::string& from, const std::string& to);
bool delete_file(const std::string& path);

struct DirectoryEntry {
  std::string name;
  bool is_directory;  // links count as what they point to
};
// The entries of a directory, without "." and ".."; false when it cannot be
// read.
bool list_directory(const std::string& path, std::vector<DirectoryEntry>& out);
