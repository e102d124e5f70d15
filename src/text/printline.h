#pragma once
#include <string>

namespace remote {

// Writes one whole line on standard output (or error) and flushes it.
// Worker threads print too; a line is never mixed with another thread's.
void printLine(const std::string &line);
void printErrorLine(const std::string &line);

} // namespace remote
