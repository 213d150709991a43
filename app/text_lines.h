#pragma once
// Line reading with the C runtime's text mode: one CR before each LF is not part of the line.
#include <istream>
#include <string>

// False at the end of the input with nothing read.
bool read_text_line(std::istream& in, std::string& line);

// Everything up to the end of the input, each CR LF read as LF.
std::string read_text_all(std::istream& in);
