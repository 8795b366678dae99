// Large reads taken as snapshots must keep the bytes the file had when they
// were taken, whatever other processes (or this one) then do to the file,
// and must never keep a writer waiting longer than a copy takes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <gc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "core/series.h"
#include "platform/file_snapshot.h"
#include "ports/file_io.h"

namespace {

constexpr size_t kSize = (17u << 20) + 123;  // large enough, and not whole pages

std::vector<uint8_t> pattern() {
  std::vector<uint8_t> v(kSize);
  for (size_t i = 0; i < kSize; i++) v[i] = (uint8_t)(i * 7 % 251);
  return v;
}

bool write_whole(int fd, const void* data, size_t n) {
  const char* p = (const char*)data;
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

// Runs the action in another process; true when it reported success.
bool in_child(const std::function<bool()>& action) {
  pid_t pid = fork();
  if (pid == 0) _exit(action() ? 0 : 1);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct FileSnapshotTest : ::testing::Test {
  std::string dir, path;
  std::vector<uint8_t> expected = pattern();
  void SetUp() override {
    char tmpl[] = "/tmp/kelvo-snapshot-XXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/big.bin";
    fill();
  }
  void fill() {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(write_whole(fd, expected.data(), expected.size()));
    close(fd);
  }
  void TearDown() override {
    for (auto& r : rooms) munmap(r.first, r.second);
    unlink(path.c_str());
    rmdir(dir.c_str());
  }
  // Snapshots the whole file; the test is skipped where this system gives
  // no leases (another file system under /tmp, say), since reads there are
  // ordinary copies.
  bool take(FileSnapshot& snap, int64_t from = 0) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = snapshot_file(fd, from, kSize - (size_t)from, room(kSize - (size_t)from), snap);
    close(fd);
    return ok;
  }
  // Memory of the test's own for a snapshot to be laid over.
  void* room(size_t size) {
    size_t n = snapshot_room(size);
    if (n == 0) n = size + 1;
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    rooms.push_back({p, n});
    return p;
  }
  std::vector<std::pair<void*, size_t>> rooms;
  bool intact(const FileSnapshot& snap) {
    return std::memcmp(snap.data, expected.data(), kSize) == 0 && snap.data[kSize] == 0;
  }
  std::string file_start() {
    char buf[16] = {};
    int fd = open(path.c_str(), O_RDONLY);
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    return std::string(buf, n > 0 ? (size_t)n : 0);
  }
};

struct Writer {
  const char* what;
  std::function<bool(const std::string&)> act;
};

TEST_F(FileSnapshotTest, KeepsItsBytesWhateverAnotherProcessDoes) {
  const Writer writers[] = {
      {"truncate to nothing", [](const std::string& p) { return truncate(p.c_str(), 0) == 0; }},
      {"truncate into the middle", [](const std::string& p) { return truncate(p.c_str(), 5 << 20) == 0; }},
      {"replace the contents",
       [](const std::string& p) {
         int fd = open(p.c_str(), O_WRONLY | O_TRUNC);
         return fd >= 0 && write_whole(fd, "new", 3) && close(fd) == 0;
       }},
      {"overwrite in place",
       [](const std::string& p) {
         int fd = open(p.c_str(), O_WRONLY);
         return fd >= 0 && pwrite(fd, "new", 3, 0) == 3 && close(fd) == 0;
       }},
      {"append",
       [](const std::string& p) {
         int fd = open(p.c_str(), O_WRONLY | O_APPEND);
         return fd >= 0 && write_whole(fd, "tail", 4) && close(fd) == 0;
       }},
      // A writer that will not wait is refused once, as by any lease
      // holder; by its second try the snapshot is our own copy.
      {"open without waiting",
       [](const std::string& p) {
         int fd = open(p.c_str(), O_WRONLY | O_NONBLOCK);
         if (fd >= 0 || errno != EWOULDBLOCK) return false;
         for (int i = 0; i < 500 && fd < 0; i++) {
           usleep(10000);
           fd = open(p.c_str(), O_WRONLY | O_NONBLOCK);
         }
         return fd >= 0 && pwrite(fd, "new", 3, 0) == 3 && close(fd) == 0;
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    fill();
    FileSnapshot snap;
    if (!take(snap)) GTEST_SKIP() << "no leases here";
    EXPECT_TRUE(in_child([&] { return w.act(path); }));
    EXPECT_TRUE(intact(snap));
    snapshot_release(snap.slot);
  }
}

TEST_F(FileSnapshotTest, ThisProcessWritingTheFileDoesNotWaitForItself) {
  FileSnapshot snap;
  if (!take(snap)) GTEST_SKIP() << "no leases here";
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(write_whole(fd, "new", 3));
  close(fd);
  EXPECT_TRUE(intact(snap));
  EXPECT_EQ(file_start(), "new");
  snapshot_release(snap.slot);
}

TEST_F(FileSnapshotTest, ChangesToTheSnapshotNeverReachTheFile) {
  FileSnapshot snap;
  if (!take(snap)) GTEST_SKIP() << "no leases here";
  std::memcpy(snap.data, "XYZ", 3);
  snapshot_release(snap.slot);
  EXPECT_EQ((uint8_t)file_start()[0], expected[0]);
}

TEST_F(FileSnapshotTest, OnlyWholeTailsOfLargeFilesNotOpenForWriting) {
  int fd = open(path.c_str(), O_RDONLY);
  FileSnapshot snap;
  EXPECT_FALSE(snapshot_file(fd, kSize - (1 << 20), 1 << 20, room(1 << 20), snap)) << "a small read";
  EXPECT_FALSE(snapshot_file(fd, 0, kSize - 1, room(kSize), snap)) << "short of the end";
  int writer = open(path.c_str(), O_WRONLY);
  EXPECT_FALSE(snapshot_file(fd, 0, kSize, room(kSize), snap)) << "open for writing elsewhere";
  close(writer);
  close(fd);
  // Refused snapshots leave the ordinary read, with the same result.
  writer = open(path.c_str(), O_WRONLY);
  Series* s = read_file_series(path, -1);
  close(writer);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ((size_t)s->len, kSize);
  EXPECT_EQ(std::memcmp(s->bytes, expected.data(), kSize), 0);
}

TEST_F(FileSnapshotTest, ASnapshotFromAnOffsetEndsWithTheFile) {
  FileSnapshot snap;
  size_t from = 4097;
  if (!take(snap, (int64_t)from)) GTEST_SKIP() << "no leases here";
  EXPECT_EQ(std::memcmp(snap.data, expected.data() + from, kSize - from), 0);
  EXPECT_EQ(snap.data[kSize - from], 0);
  snapshot_release(snap.slot);
}

// Series made from snapshots give their snapshots back once the collector
// finds nothing refers to their bytes, so reads never run out of them.
TEST_F(FileSnapshotTest, CollectedSeriesGiveTheirSnapshotsBack) {
  FileSnapshot snap;
  if (!take(snap)) GTEST_SKIP() << "no leases here";
  snapshot_release(snap.slot);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  for (int i = 0; i < 70; i++) ASSERT_NE(read_file_range(fd, 0, kSize), nullptr);
  close(fd);
  GC_gcollect();
  GC_invoke_finalizers();
  ASSERT_TRUE(take(snap));
  EXPECT_TRUE(intact(snap));
  snapshot_release(snap.slot);
}

// When the signal queue is full the system says only SIGIO, naming no
// descriptor: every snapshot becomes our own copy, and the process lives.
TEST_F(FileSnapshotTest, APlainSigioDetachesEverySnapshot) {
  FileSnapshot snap;
  if (!take(snap)) GTEST_SKIP() << "no leases here";
  raise(SIGIO);
  EXPECT_TRUE(in_child([&] {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_TRUNC);
    return fd >= 0 && close(fd) == 0;
  }));
  EXPECT_TRUE(intact(snap));
  snapshot_release(snap.slot);
}

TEST_F(FileSnapshotTest, ReleasingGivesTheLeaseUp) {
  FileSnapshot snap;
  if (!take(snap)) GTEST_SKIP() << "no leases here";
  snapshot_release(snap.slot);
  EXPECT_TRUE(in_child([&] {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    return fd >= 0 && close(fd) == 0;
  }));
}

// A stopped process cannot answer a writer, so a terminal stop first makes
// every snapshot a copy of our own. (In an orphaned process group the stop
// itself is dropped by the system; the copy is made either way.)
TEST_F(FileSnapshotTest, ATerminalStopLetsWritersThrough) {
  pid_t pid = fork();
  if (pid == 0) {
    FileSnapshot snap;
    if (!take(snap)) _exit(2);
    raise(SIGTSTP);
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    bool ok = fd >= 0 && intact(snap);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    // While it is stopped, a writer must get in at once.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    kill(pid, SIGCONT);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no leases here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
