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

// The texts live in C++ strings, not in collector memory: the exception
// object itself is not scanned by the collector.
struct KelvoError {
  std::string id;                    // empty when missing
  std::optional<std::string> arg1;
  std::optional<std::string> arg2;
  std::optional<std::string> types;  // expect-arg: space-separated datatype names
};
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
  Series* near;
};

[[noreturn]] void raise_error(const char* id, const char* arg1 = nullptr, const char* arg2 = nullptr);
[[noreturn]] void raise_expect_arg(const char* native, const char* arg, const char* types);

// Builds the error! value that try returns for an error.
void make_error_value(Value* out, const KelvoError& error, Series* near);
// "** Script error: id arg1 arg2" on standard error.
void report_script_error(const KelvoError& error);

// A copy of text in collector memory that lives as long as it is referenced.
const char* gc_strdup(const char* text);
const char* gc_strndup(const char* text, size_t n);
