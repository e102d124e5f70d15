#pragma once
#include <cstdint>
#include <string>

// "1,5 KB": whole KiB, then the first decimal digit (truncated) after a comma
// when it is not 0.
std::string getKB(std::uint64_t size);
