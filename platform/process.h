// Starting other programs: from an argument vector through posix_spawn,
// never through a shell, so no text handed over is read as a command.
#pragma once
#include <string>
#include <vector>

// The running executable's full path (from /proc/self/exe), or an empty
// text when it cannot be had.
std::string own_executable_path();
// Starts argv[0] (looked up on PATH when it has no slash) with argv as its
// arguments, in the current directory and environment, with only the
// standard streams inherited and signals at their defaults. The child is
// not waited for; children that have ended are reaped at the next start.
// False when the program could not be started.
bool spawn_detached(const std::vector<std::string>& argv);
