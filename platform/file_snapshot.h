// Large file reads without copying: the file's pages are mapped privately
// and held under a read lease. Whoever then opens the file for writing or
// truncates it (this process included) is held back by the kernel until the
// mapped bytes have been copied into memory of our own, so a snapshot keeps
// the contents the file had when it was taken, whatever happens to the file.
#pragma once
#include <cstddef>
#include <cstdint>

struct FileSnapshot {
  uint8_t* data;  // size bytes of the file, then a NUL
  size_t size;
  int slot;  // what snapshot_release takes
};

// The memory a snapshot of size bytes is laid over, or 0 when a read that
// small is better copied.
size_t snapshot_room(size_t size);
// Maps the size bytes from offset to the end of the regular file open on fd
// over room (snapshot_room bytes of the caller's memory, which the mapping
// replaces). Fails (and the caller reads the ordinary way, into the same
// room if it likes) for small reads, files open for writing anywhere, file
// systems whose contents may change behind the kernel's back, files whose
// size is not offset + size once the lease is held, and when too many
// snapshots are held.
bool snapshot_file(int fd, int64_t offset, size_t size, void* room, FileSnapshot& out);
// Gives the snapshot's lease up and its memory back to the caller as
// ordinary zero-filled memory. Only once nothing refers to the bytes.
void snapshot_release(int slot);
