// Reading a file, however large, must not change what other programs can do
// with it: while the value read lives, another process opens the file for
// writing without waiting and truncates and rewrites it at once, and the
// value keeps the bytes it was read with.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include "core/series.h"
#include "ports/file_io.h"

namespace {

struct LargeFileRead : ::testing::Test {
  std::string dir, path, contents;
  void SetUp() override {
    char tmpl[] = "/tmp/kelvo-file-read-XXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/big.bin";
    // Large enough for every large-read path, with no two 4 KiB pages alike.
    contents.resize(24 << 20);
    for (size_t k = 0; k < contents.size(); k++) contents[k] = (char)((k * 2654435761u) >> 13);
    std::ofstream(path, std::ios::binary) << contents;
  }
  void TearDown() override {
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }

  // Another process opens the file for writing without waiting, truncates
  // it and writes new bytes; its exit status says which step was refused.
  int overwrite_from_another_process() {
    pid_t pid = fork();
    if (pid == 0) {
      alarm(20);
      int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) _exit(1);
      if (ftruncate(fd, 0) != 0) _exit(2);
      if (write(fd, "new", 3) != 3) _exit(3);
      close(fd);
      if (truncate(path.c_str(), 1) != 0) _exit(4);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }

  // No lease or lock of ours is left on any file.
  static bool holds_no_lease() {
    std::ifstream locks("/proc/locks");
    std::string line, me = " " + std::to_string(getpid()) + " ";
    while (std::getline(locks, line))
      if (line.find(me) != std::string::npos) return false;
    return true;
  }
};

TEST_F(LargeFileRead, OthersMayRewriteTheFileWhileTheValueLives) {
  const std::pair<const char*, std::function<Series*()>> reads[] = {
      {"whole file", [&] { return read_file_series(path, -1); }},
      {"port range", [&] {
         int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
         Series* s = read_file_range(fd, 0, contents.size());
         close(fd);
         return s;
       }},
  };
  for (auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    std::ofstream(path, std::ios::binary) << contents;
    Series* s = read();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ((size_t)s->len, contents.size());
    EXPECT_TRUE(holds_no_lease());
    EXPECT_EQ(overwrite_from_another_process(), 0);
    std::ifstream in(path, std::ios::binary);
    std::string now(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(now == "n") << "the file holds " << now.size() << " bytes";
    EXPECT_TRUE(std::memcmp(s->bytes, contents.data(), contents.size()) == 0) << "the value read changed";
  }
}

}  // namespace
