// The 45 public fields of a port object, in the order a port defines them
// and the molder writes them.
#pragma once

extern const char* const kPortFieldNames[45];
