#pragma once
// The whole run: banner, dispatch, error reporting and exit status.
#include <iosfwd>

void print_banner(std::ostream& out);
void print_usage(std::ostream& out);

// 0 when the command completed, 1 after an error, 2 after the usage text.
int run_program(int argc, char** argv);
