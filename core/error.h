// Errors, traps and non-local exits.
//
// Raising an error records it as the last error and throws KelvoError; the
// guards (try, attempt, the console trap, the module runner) are C++ catch
// blocks that restore the current context. catch/throw use KelvoThrow,
// a separate exception, so a throw passes through error guards untouched.
#pragma once
#include <cstdint>
#include "core/value.h"

struct LastError {
  const char* id = nullptr;    // null when missing
  const char* arg1 = nullptr;
  const char* arg2 = nullptr;
  const char* extra = nullptr; // space-separated datatype names (expect-arg)
  bool pending = false;
};
extern LastError g_last_error;

struct KelvoError {};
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

// Builds the error! value that try returns from the last error record.
void make_error_value(Value* out, Series* near);
// "** Script error: id arg1 arg2" on standard error, from the last error.
void report_script_error();

// A copy of text in collector memory that lives as long as it is referenced.
const char* gc_strdup(const char* text);
const char* gc_strndup(const char* text, size_t n);
