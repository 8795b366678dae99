// The one way the interpreter asks for memory. Every allocation that can
// fail ends in the same language error, out-of-memory, raised like any
// other error so a guard catches it and the process carries on; nothing
// ever sees a null pointer or an exception of the standard library.
#pragma once
#include <cstddef>
#include <new>
#include <stdexcept>

// Collector memory that may hold references: scanned, zero-filled.
void* gc_alloc(std::size_t n);
// Collector memory for bytes only (text, pixels): not scanned, not zeroed.
void* gc_alloc_atomic(std::size_t n);
// As above, but null on failure, for the few callers whose own failure
// result is defined (a decoder that gives none).
void* gc_try_alloc(std::size_t n) noexcept;
void* gc_try_alloc_atomic(std::size_t n) noexcept;

[[noreturn]] void raise_out_of_memory();

// Runs f with the standard library's allocation failures (bad_alloc, and
// length_error from a container asked to hold more than it can) turned
// into out-of-memory. Used where native code is entered, so the C++
// containers inside natives fail like collector allocations do.
template <typename F>
inline void with_memory_errors(F&& f) {
  try {
    f();
  } catch (const std::bad_alloc&) {
    raise_out_of_memory();
  } catch (const std::length_error&) {
    raise_out_of_memory();
  }
}
