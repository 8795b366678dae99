// The compiled form of blocks: a cache kept beside a block that runs again
// and again, never the program itself.
//
// A block is data and may change at any moment, so what is compiled from
// it is trusted only while nothing it was built from has changed: the
// block's cells (Series::version), the contexts its words were found in
// (their entry counts and stamps), and the values those words held when
// the compiler decided on a call's arity, an operator or a control native
// (checked where they are used). When a check fails the plain walker
// takes over from that point, so the walker stays the one reference for
// what code means; KELVO_WALKER_ONLY=1 runs everything through it.
#pragma once
#include <cstdint>
#include "core/value.h"

struct Series;

// Runs a block from idx to its tail (or until the exit signal is set), in
// the current context, compiled once it has run before. The caller has
// checked the stack and cleared out.
void run_series(Value* out, Series* blk, int32_t idx);
// run_series from the head of the block.
void run_whole(Value* out, Series* blk);
// How all and any run their block: its expressions one at a time from idx,
// each with the operators after it and whatever the exit signal, until
// one's value passes the truth test (stop_on true) or fails it (false).
// True when it stopped there; out holds the last value.
bool run_until_truth(Value* out, Series* blk, int32_t idx, bool stop_on);

// How reduce runs its block: each expression from idx with the operators
// after it, whatever the exit signal, its value handed to take.
void run_each_expression(Series* blk, int32_t idx, void (*take)(void* arg, const Value* v), void* arg);

// Set once at start-up: KELVO_WALKER_ONLY=1 never compiles, and
// KELVO_COMPILE_EAGER=1 compiles every block the first time it runs (not
// only blocks that run again), which is how the tests put the compiled
// form through everything they do.
extern bool g_walker_only;
void read_compile_mode();

