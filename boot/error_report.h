// The report of an error that ended a console line, a script or a --do
// text: the error line, then where it happened.
#pragma once
#include "core/error.h"

// "** Script error: id arg1 arg2" and, as far as they are known, the file
// and line ("** Where:"), the code there ("** Near:") and the functions it
// happened in, innermost first ("** Stack:"), on standard error.
void report_error(const KelvoError& error);
