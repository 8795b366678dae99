// Start-up: building the language environment before the console runs.
#pragma once
#include "core/value.h"

void boot_interpreter();
// Evaluates a block under the module runner: an error is reported as
// "** module NAME stopped: ..." and the boot goes on.
void run_module(const Value* block, const char* name);
