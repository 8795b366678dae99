// The scanner: program text to value cells, one value per call.
// Scanning never fails; malformed text still scans to some value.
#pragma once
#include <string_view>
#include "core/value.h"

struct ScanState {
  const char* p;
  const char* end;
};

// Scans one value at s.p, moving s.p past it. Returns false for the end
// marker (end of text, or a stray ')' or ']', which is consumed).
bool scan_value(ScanState& s, Value* out);
