// Errors and the exceptions that carry them to the guards.
//
// Raising an error throws KelvoError, which carries the error's id and
// arguments; the guards (try, attempt, the console trap, the module runner,
// the window layer's handler calls) are C++ catch blocks, all through
// eval_guarded (eval/guard.h). catch/throw use KelvoThrow, a separate
// exception, so a throw passes through error guards untouched.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include "core/value.h"

// Where an error happened: the block and index evaluation stood at, and
// the functions it was raised inside, innermost first. Raising records the
// position; each user function the error leaves adds itself, and moves the
// position to its own call when the error arose in code that was not loaded
// from a file (a library function), so the position names a line of the
// user's files whenever one is involved. Nothing of this is done until an
// error is raised.
struct ErrorSite {
  static constexpr int kMaxFrames = 10;
  Series* block = nullptr;  // null when no evaluation was under way
  int32_t index = 0;
  int32_t nframes = 0;      // named functions left; the first kMaxFrames are below
  int32_t frames[kMaxFrames];  // their names (symbols); unnamed ones are left out
};

// The texts live in C++ strings, not in collector memory: the exception
// object itself is not scanned by the collector, so while an error is in
// flight its site's block is also held by g_error_site_block.
struct KelvoError {
  std::string id;                    // empty when missing
  std::optional<std::string> arg1;
  std::optional<std::string> arg2;
  std::optional<std::string> types;  // expect-arg: space-separated datatype names
  ErrorSite site;
};
extern Series* g_error_site_block;
struct KelvoThrow { Value value; };
// Ends the process from deep inside evaluation (quit, halt) after the
// guards between have unwound.
struct KelvoQuit { int status; };

// The error! record: what try builds from the last error.
struct ErrorRec {
  int32_t code;
  const char* category;
  const char* id;
  const char* args[3];
  int32_t kinds[3];  // 0 none, 1 lit-word, 2 string, 3 datatype list, 4 word
  Series* near;   // the code around where it happened, or the try's block
  Series* where;  // [file line function ...], or null
};

[[noreturn]] void raise_error(const char* id, const char* arg1 = nullptr, const char* arg2 = nullptr);
[[noreturn]] void raise_expect_arg(const char* native, const char* arg, const char* types);

// Builds the error! value that try returns for an error; near is the
// block to name when the error carries no position of its own.
void make_error_value(Value* out, const KelvoError& error, Series* near);
// Notes that an error leaves a user function named name (a symbol, or -1),
// which was called while evaluation stood at caller_block/caller_index.
void note_error_frame(ErrorSite& site, int32_t name, Series* caller_block, int32_t caller_index);
// The part of the site's block to show as the error's neighbourhood:
// [*from, *to), the values on the site's line close to it (or close to it
// at all, for a block with no lines).
void error_near_range(const ErrorSite& site, int32_t* from, int32_t* to);
// "** Script error: id arg1 arg2" on standard error.
void report_script_error(const KelvoError& error);

// A copy of text in collector memory that lives as long as it is referenced.
const char* gc_strdup(const char* text);
const char* gc_strndup(const char* text, size_t n);
