// The file system by name, over POSIX: open, close, stat, realpath,
// getcwd, mkdir, renameat2, unlink and the directory stream.
#include "platform/files.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

static FileInfo info_of(const struct stat& st) {
  FileInfo info;
  // stat follows links, so a link reports its target's kind. Devices, pipes and sockets all fall
  // under kOther.
  info.kind = S_ISREG(st.st_mode) ? FileKind::kRegular : S_ISDIR(st.st_mode) ? FileKind::kDirectory : FileKind::kOther;
  info.size = (int64_t)st.st_size;
  return info;
}

int open_file(const std::string& path, OpenFor how) {
  // Any mode other than the two reading ones creates the file and truncates it to zero.
  int flags = how == OpenFor::kReading ? O_RDONLY : how == OpenFor::kReadingWriting ? O_RDWR : O_RDWR | O_CREAT | O_TRUNC;
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  // open can succeed on a directory for reading, so the descriptor is checked and closed here, and
  // the caller gets -1.
  if (fd >= 0 && descriptor_info(fd).kind == FileKind::kDirectory) {
    close(fd);
    return -1;
  }
  return fd;
}

// On this system a close that is interrupted has still closed the file.
bool close_file(int fd) { return close(fd) == 0 || errno == EINTR; }

// This succeeds only when the new offset equals the one asked for. For example, -1 fails.
bool seek_file(int fd, int64_t offset) { return lseek(fd, (off_t)offset, SEEK_SET) == (off_t)offset; }

bool set_file_size(int fd, int64_t size) { return ftruncate(fd, (off_t)size) == 0; }

FileInfo path_info(const std::string& path) {
  struct stat st;
  // When stat fails, a default FileInfo is returned.
  return stat(path.c_str(), &st) == 0 ? info_of(st) : FileInfo{};
}

FileInfo descriptor_info(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? info_of(st) : FileInfo{};
}

std::string real_path(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  // An unresolvable path, such as one that does not exist, gives the empty string.
  std::string out = full ? full : "";
  std::free(full);
  return out;
}

std::string working_directory() {
  std::vector<char> buf(4096);
  // On ERANGE the buffer doubles (4096, 8192 and so on) until the path fits. Any other error gives
  // "".
  for (;;) {
    if (getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
}

bool make_directory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool rename_no_replace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the kernel itself refuse an existing target.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check first.
  struct stat st;
  // lstat makes a dangling link at to count as taken. An lstat error other than ENOENT also
  // refuses the rename.
  if (lstat(to.c_str(), &st) == 0 || errno != ENOENT) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool delete_file(const std::string& path) { return unlink(path.c_str()) == 0; }

bool list_directory(const std::string& path, std::vector<DirectoryEntry>& out) {
  DIR* d = opendir(path.c_str());
  if (!d) return false;
  std::string dir = path;
  if (dir.empty() || dir.back() != '/') dir += '/';
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Links and file systems that do not give the type are asked directly.
    bool is_dir = e->d_type == DT_DIR;
    // For these entries d_type cannot be trusted to tell a directory, so the full path is asked
    // instead.
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) is_dir = is_directory(dir + name);
    out.push_back({std::move(name), is_dir});
  }
  // A null from readdir ends the loop, whether at the end or on an error.
  closedir(d);
  return true;
}
