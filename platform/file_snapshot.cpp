// File snapshots: private mappings of a file's pages, laid over memory the
// caller owns and held under a read lease. Reading a large file this way
// costs neither a copy nor the faulting in of fresh memory. The lease is
// what makes the mapping safe to keep: a writer's open or a truncate first
// signals us, and the handler copies the mapped bytes into anonymous memory
// at the same address before giving the lease up, so the snapshot's bytes
// never change and never vanish.
#include "platform/file_snapshot.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

namespace {

// Below this, copying costs little; a lease is kept for the large reads
// where the copy is what a read costs.
constexpr size_t kMinSnapshot = 16u << 20;
constexpr int kSlots = 64;
// Snapshots start on a huge-page boundary: the file's large cached pages
// then map with fewer, larger entries, and copies out of the snapshot
// (writing it to another file) run about twice as fast.
constexpr uintptr_t kAlign = 2u << 20;

struct Slot {
  uint8_t* base;  // null when the slot is free
  size_t length;  // the whole pages the file is mapped on
  int fd;         // holds the lease; -1 once the bytes are our own
};

// Kept in memory of its own: a collector scanning static data for pointers
// would otherwise find the snapshots' addresses here and keep the memory
// they lie in alive for ever.
Slot* g_slots = nullptr;
int g_lease_signal = 0;
uintptr_t g_page = 4096;  // read once, before any handler can need it
struct sigaction g_previous_bus;
struct sigaction g_on_stop;

std::span<Slot> slots() { return {g_slots, g_slots ? (size_t)kSlots : 0}; }

// File systems where every change to a file's contents goes through an open
// for writing or a truncate on this machine, which is what breaks a lease.
// Network and user-space file systems can change under us, so they are read.
bool lease_is_trustworthy(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch ((unsigned long)fs.f_type) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
      return true;
    default:
      return false;
  }
}

// Replaces the mapping by an anonymous copy at the same address, then lets
// the waiting writer go. Runs in a signal handler: system calls and memcpy
// only. Without memory for the copy the lease is kept, and the kernel lets
// the writer go when the lease-break time runs out.
void detach(Slot& s) {
  if (!s.base || s.fd < 0) return;
  // The copy is made on huge pages, laid out as the snapshot is, which
  // makes it several times quicker and keeps the writer waiting less.
  uint8_t* raw = (uint8_t*)mmap(nullptr, s.length + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return;
  uint8_t* copy = (uint8_t*)(((uintptr_t)raw + kAlign - 1) & ~(kAlign - 1));
  if (copy > raw) munmap(raw, (size_t)(copy - raw));
  munmap(copy + s.length, (size_t)(raw + kAlign - copy));
  madvise(copy, s.length, MADV_HUGEPAGE);
  std::memcpy(copy, s.base, s.length);
  if (mremap(copy, s.length, s.length, MREMAP_MAYMOVE | MREMAP_FIXED, s.base) == MAP_FAILED) {
    munmap(copy, s.length);
    return;
  }
  fcntl(s.fd, F_SETLEASE, F_UNLCK);
  close(s.fd);
  s.fd = -1;
}

// The lease signal names the descriptor whose lease is breaking; one for a
// snapshot already given back is stale and ignored. When the signal queue
// is full the system sends a plain SIGIO instead, naming nothing, and every
// snapshot is detached.
void on_lease_break(int sig, siginfo_t* info, void*) {
  int saved = errno;
  for (Slot& s : slots())
    if (sig == SIGIO || s.fd == info->si_fd) detach(s);
  errno = saved;
}

// Last resort, for a lease the kernel broke by itself because we could not
// answer in time (a stopped process): pages past a truncated end read as
// zero bytes instead of killing the process.
void on_bus_error(int sig, siginfo_t* info, void* context) {
  uintptr_t at = (uintptr_t)info->si_addr;
  for (Slot& s : slots()) {
    uintptr_t base = (uintptr_t)s.base;
    if (s.base && at >= base && at < base + s.length) {
      uintptr_t page = at & ~(g_page - 1);
      mmap((void*)page, base + s.length - page, PROT_READ | PROT_WRITE,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      return;
    }
  }
  if (g_previous_bus.sa_flags & SA_SIGINFO) {
    if (g_previous_bus.sa_sigaction) return g_previous_bus.sa_sigaction(sig, info, context);
  } else if (g_previous_bus.sa_handler != SIG_DFL && g_previous_bus.sa_handler != SIG_IGN) {
    return g_previous_bus.sa_handler(sig);
  }
  signal(SIGBUS, SIG_DFL);  // the fault repeats and ends the process as it would have
}

// A stopped process cannot answer a lease break, and a writer would wait
// for the kernel's time-out and then change the snapshot; so the snapshots
// become our own copies before a terminal stop takes effect.
void on_terminal_stop(int sig) {
  int saved = errno;
  for (Slot& s : slots()) detach(s);
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  sigaction(sig, &g_on_stop, nullptr);  // continued
  errno = saved;
}

bool install_handlers() {
  if (g_lease_signal) return true;
  g_page = (uintptr_t)sysconf(_SC_PAGESIZE);
  if (!g_slots) {
    void* table = mmap(nullptr, kSlots * sizeof(Slot), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (table == MAP_FAILED) return false;
    g_slots = (Slot*)table;
  }
  struct sigaction sa {};
  sa.sa_sigaction = on_lease_break;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&sa.sa_mask);
  int sig = SIGRTMIN + 5;
  if (sigaction(sig, &sa, nullptr) != 0) return false;
  struct sigaction io;
  if (sigaction(SIGIO, nullptr, &io) == 0 && !(io.sa_flags & SA_SIGINFO) && io.sa_handler == SIG_DFL)
    sigaction(SIGIO, &sa, nullptr);
  sa.sa_sigaction = on_bus_error;
  sa.sa_flags = SA_SIGINFO;
  if (sigaction(SIGBUS, &sa, &g_previous_bus) != 0) return false;
  // Only where stopping is the default; a program that set its own way of
  // stopping keeps it.
  struct sigaction stop;
  g_on_stop = {};
  g_on_stop.sa_handler = on_terminal_stop;
  g_on_stop.sa_flags = SA_RESTART;
  sigemptyset(&g_on_stop.sa_mask);
  for (int stop_signal : {SIGTSTP, SIGTTIN, SIGTTOU})
    if (sigaction(stop_signal, nullptr, &stop) == 0 && !(stop.sa_flags & SA_SIGINFO) && stop.sa_handler == SIG_DFL)
      sigaction(stop_signal, &g_on_stop, nullptr);
  g_lease_signal = sig;
  return true;
}

// The slot table is shared with the handler, so changes to it are made with
// the lease signal held back.
struct HoldLeaseSignal {
  sigset_t old;
  HoldLeaseSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, g_lease_signal);
    sigaddset(&set, SIGIO);
    pthread_sigmask(SIG_BLOCK, &set, &old);
  }
  ~HoldLeaseSignal() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
};

int take_lease(int fd, int64_t offset, size_t size) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  // A descriptor of our own, read-only, is what a read lease may be set on,
  // whatever mode the caller opened the file in.
  int own = open(proc, O_RDONLY | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat a, b;
  f_owner_ex owner = {F_OWNER_TID, (pid_t)syscall(SYS_gettid)};
  bool ok = fstat(fd, &a) == 0 && fstat(own, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
            S_ISREG(b.st_mode) && lease_is_trustworthy(own) && fcntl(own, F_SETSIG, g_lease_signal) == 0 &&
            fcntl(own, F_SETOWN_EX, &owner) == 0 && fcntl(own, F_SETLEASE, F_RDLCK) == 0;
  // Under the lease the size can no longer change; the bytes asked for must
  // still reach the end, so that what follows them in the mapping is zero.
  if (ok && (fstat(own, &b) != 0 || offset + (int64_t)size != (int64_t)b.st_size)) {
    fcntl(own, F_SETLEASE, F_UNLCK);
    ok = false;
  }
  if (!ok) {
    close(own);
    return -1;
  }
  return own;
}

}  // namespace

size_t snapshot_room(size_t size) {
  if (size < kMinSnapshot) return 0;
  return size + 2 * (size_t)sysconf(_SC_PAGESIZE) + kAlign;
}

bool snapshot_file(int fd, int64_t offset, size_t size, void* room, FileSnapshot& out) {
  if (size < kMinSnapshot || offset < 0 || !install_handlers()) return false;
  HoldLeaseSignal hold;
  int slot = 0;
  while (slot < kSlots && g_slots[slot].base) slot++;
  if (slot == kSlots) return false;

  size_t page = g_page;
  int64_t start = offset & ~(int64_t)(page - 1);
  size_t skip = (size_t)(offset - start);
  size_t length = (skip + size + page - 1) & ~(page - 1);
  uint8_t* base = (uint8_t*)(((uintptr_t)room + kAlign - 1) & ~(kAlign - 1));

  int lease = take_lease(fd, offset, size);
  if (lease < 0) return false;
  if (mmap(base, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, lease, (off_t)start) == MAP_FAILED) {
    // A failed fixed mapping may already have taken the old pages away.
    mmap(base, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    fcntl(lease, F_SETLEASE, F_UNLCK);
    close(lease);
    return false;
  }
  // Page tables for pages already cached; the rest fault in as they are read.
  madvise(base, length, MADV_POPULATE_READ);
  g_slots[slot] = {base, length, lease};
  out = {base + skip, size, slot};
  // Past the end of the file the last mapped page reads as zero; when the
  // file ends on a page boundary the NUL goes in the caller's memory.
  if (out.data[size] != 0) out.data[size] = 0;
  return true;
}

void snapshot_release(int slot) {
  if (slot < 0 || slot >= kSlots || !g_slots[slot].base) return;
  HoldLeaseSignal hold;
  Slot& s = g_slots[slot];
  // The memory goes back to its owner as ordinary zero-filled pages.
  mmap(s.base, s.length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (s.fd >= 0) {
    fcntl(s.fd, F_SETLEASE, F_UNLCK);
    close(s.fd);
  }
  s = {nullptr, 0, -1};
}
