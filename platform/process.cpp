// Detached child processes through posix_spawn. The interpreter does not
// wait for them, but keeps their ids so they are reaped once ended instead
// of staying behind as zombies.
#include "platform/process.h"
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>

extern char** environ;

namespace {

// Ids of children not yet reaped. Plain malloc'd storage: nothing the
// collector needs to see.
pid_t* g_children = nullptr;
size_t g_nchildren = 0, g_children_cap = 0;

void reap_ended_children() {
  size_t kept = 0;
  for (size_t i = 0; i < g_nchildren; i++) {
    pid_t r = waitpid(g_children[i], nullptr, WNOHANG);
    if (r == 0) g_children[kept++] = g_children[i];
  }
  g_nchildren = kept;
}

void remember_child(pid_t pid) {
  if (g_nchildren == g_children_cap) {
    size_t cap = g_children_cap ? g_children_cap * 2 : 16;
    pid_t* grown = (pid_t*)std::realloc(g_children, cap * sizeof(pid_t));
    if (!grown) return;  // the child stays a zombie until we exit
    g_children = grown;
    g_children_cap = cap;
  }
  g_children[g_nchildren++] = pid;
}

}  // namespace

std::string own_executable_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, (size_t)n);
}

bool spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  reap_ended_children();
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // Only the standard streams are inherited: files and sockets this
  // process has open stay its own.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  remember_child(pid);
  return true;
}
