// The console and the command line.
#pragma once

// Runs after boot: handles the options, a script, --do text or the console
// loop, and returns the exit status.
int run_command_line(int argc, char** argv);
