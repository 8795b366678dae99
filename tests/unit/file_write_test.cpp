// Whole-file writes that fail part-way (here: past a file-size limit) must
// leave the old contents exactly as they were and report the failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "platform/file_write.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the write in a child with a 64 KiB file-size limit; the child's exit
// status is 0 when the write reported failure.
int write_under_limit(const std::string& path, bool append, const std::string& data) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit rl = {64 << 10, 64 << 10};
    setrlimit(RLIMIT_FSIZE, &rl);
    std::vector<std::string_view> pieces = {data};
    bool ok = append ? append_file(path, pieces) : replace_file(path, pieces);
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

struct FileWrite : ::testing::Test {
  std::string dir;
  std::string path;
  void SetUp() override {
    char tmpl[] = "/tmp/kelvo-file-write-XXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/target.txt";
    std::ofstream(path) << "old contents\n";
  }
  void TearDown() override {
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
};

TEST_F(FileWrite, FailedReplaceKeepsOldContents) {
  std::string big(1 << 20, 'x');
  EXPECT_EQ(write_under_limit(path, false, big), 0);
  EXPECT_EQ(slurp(path), "old contents\n");
}

TEST_F(FileWrite, FailedAppendIsCutBack) {
  std::string big(1 << 20, 'y');
  EXPECT_EQ(write_under_limit(path, true, big), 0);
  EXPECT_EQ(slurp(path), "old contents\n");
}

TEST_F(FileWrite, WriteWithinTheLimitSucceeds) {
  EXPECT_EQ(write_under_limit(path, false, "new\n"), 1);
  EXPECT_EQ(slurp(path), "new\n");
}

}  // namespace
