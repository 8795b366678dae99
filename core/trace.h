// Diagnostics switched on by environment variables: where an error was
// raised (QX_TRACE) and the evaluation position they read. The evaluator
// keeps the position and defines the writers; raising an error calls them.
#pragma once
#include <cstdint>
#include <string>

struct Series;

// The block being evaluated and the index of the expression in it.
struct EvalPosition {
  Series* block = nullptr;
  int32_t index = 0;
};
extern EvalPosition g_eval_pos;

// "** error 'id arg1 arg2' near: ..." on standard error.
void trace_error_position(const char* id, const char* arg1, const char* arg2);
// The molded elements around index, each preceded by a space.
void write_neighbourhood(Series* blk, int32_t index);
// Masks the password of every url in molded code (ftp://user:********@host):
// diagnostics show code, and code may hold secrets.
void mask_url_passwords(std::string& text);
