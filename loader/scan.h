// The scanner: program text to value cells, one value per call.
// Scanning never fails; malformed text still scans to some value.
#pragma once
#include <string_view>
#include "core/value.h"

struct ScanState {
  const char* p;
  const char* end;
  int32_t line = 0;  // the line the last value started on, when lines are counted
  char closer = 0;   // the ']' or ')' that ended a sequence, 0 at the end of the text
};

// The first bracket, paren, brace or quote in a text that does not
// balance: what is wrong and where. Scanning goes on regardless; loading a
// file turns it into an error.
struct ScanProblem {
  const char* what = nullptr;  // "unclosed [", "stray )", ...; null when all balance
  const char* at = nullptr;    // the unclosed opener or the stray closer
};

// Bounds of one load of a text: the caches and notes the scanner keeps are
// valid only in between. With a file id, blocks remember the lines of their
// values (core/source_lines.h). The end returns the first imbalance.
void scan_session_begin(const char* start, const char* end, int32_t file_id = -1);
ScanProblem scan_session_end();

// Scans one value at s.p, moving s.p past it. Returns false for the end
// marker (end of text, or a stray ')' or ']', which is consumed).
bool scan_value(ScanState& s, Value* out);
