// Whole-file writes: replacing a file goes through a temporary file renamed
// over it, a file that must be written in place has its new length
// reserved first, and a failed append is cut back, so a failure never
// leaves a half-written file behind.
#include "platform/file_write.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include "platform/fd_io.h"
#include "platform/files.h"

namespace {

bool write_pieces(int fd, const std::vector<std::string_view>& pieces) {
  for (std::string_view p : pieces)
    if (!write_all(fd, p.data(), p.size())) return false;
  return true;
}

mode_t current_umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

// A file that must be written in place keeps its old contents whole when
// the disk cannot hold the new ones: the new length is reserved first, and
// only once that succeeds is the file overwritten from its start and cut
// to the new length. Devices and pipes are simply written, and so are files
// whose file system reserves nothing (those under /proc and /sys).
bool write_in_place(const std::string& path, const std::vector<std::string_view>& pieces) {
  OpenFile f(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (f.fd < 0) return false;
  struct stat st;
  if (fstat(f.fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return write_pieces(f.fd, pieces) && f.close();
  int64_t total = 0;
  for (std::string_view p : pieces) total += (int64_t)p.size();
  if (total > 0 && fallocate(f.fd, 0, 0, (off_t)total) != 0) {
    int err = errno;
    if (err == EOPNOTSUPP || err == ENOSYS || err == EINVAL) {
      [[maybe_unused]] int rc = ftruncate(f.fd, 0);
      return write_pieces(f.fd, pieces) && f.close();
    }
    // A reservation that failed part-way must not leave the file longer.
    struct stat now;
    if (fstat(f.fd, &now) == 0 && now.st_size != st.st_size)
      [[maybe_unused]] int rc = ftruncate(f.fd, st.st_size);
    errno = err;
    return false;
  }
  int64_t at = 0;
  for (std::string_view p : pieces) {
    if (!write_all(f.fd, p.data(), p.size(), at)) return false;
    at += (int64_t)p.size();
  }
  if (ftruncate(f.fd, (off_t)total) != 0) return false;
  return f.close();
}

// The cached pages of a large file about to be replaced are of no further
// use; dropping the clean ones first lets the new contents take their
// memory at once instead of fresh memory the system must find and clear.
// The file itself is untouched (pages still to be written, or mapped by
// someone, stay).
constexpr int64_t kLargeWrite = 16 << 20;

void drop_cached_pages(const std::string& path) {
  OpenFile f(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd >= 0) posix_fadvise(f.fd, 0, 0, POSIX_FADV_DONTNEED);
}

}  // namespace

bool replace_file(const std::string& path, const std::vector<std::string_view>& pieces) {
  // Write where the name leads: through a symbolic link to its target, so
  // the link stays a link.
  std::string target = path;
  struct stat st;
  bool exists = false;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return write_in_place(path, pieces);
    target = real;
    std::free(real);
  }
  if (stat(target.c_str(), &st) == 0) {
    exists = true;
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return write_in_place(target, pieces);
    // Replacing must not get round a file that may not be written to.
    if (access(target.c_str(), W_OK) != 0) return false;
    // A new file would belong to us; someone else's file keeps its owner
    // only when written in place.
    uid_t me = geteuid();
    if (me != 0 && me != st.st_uid) return write_in_place(target, pieces);
    if (st.st_size >= kLargeWrite) drop_cached_pages(target);
  }

  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (dir.empty()) dir = "/";
  std::string temp = (dir.back() == '/' ? dir : dir + "/") + "." + base + ".kelvo-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    // No new file can be made beside it (a read-only directory, say), so
    // the only way left is to write the file itself.
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENAMETOOLONG)
      return write_in_place(target, pieces);
    return false;
  }
  OpenFile f(fd);
  bool ok = write_pieces(fd, pieces);
  if (ok) {
    if (exists) {
      // Owner first: changing it clears the set-id bits that the mode
      // then restores.
      [[maybe_unused]] int rc = fchown(fd, st.st_uid, st.st_gid);
      fchmod(fd, st.st_mode & 07777);
    } else {
      fchmod(fd, 0666 & ~current_umask());
    }
    ok = f.close();
  }
  if (ok) ok = rename(name.data(), target.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}

bool append_file(const std::string& path, const std::vector<std::string_view>& pieces) {
  OpenFile f(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (f.fd < 0) return false;
  struct stat st;
  if (fstat(f.fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (!write_pieces(f.fd, pieces)) {
    // Take back whatever part of the append did reach the file.
    if (S_ISREG(st.st_mode)) [[maybe_unused]] int rc = ftruncate(f.fd, st.st_size);
    return false;
  }
  return f.close();
}
