#include "mirror/sizetext.h"

std::string getKB(std::uint64_t size)
{
    const std::uint64_t m = size / 1024;
    const std::uint64_t f = size * 10 / 1024 - 10 * m;
    return f == 0 ? std::to_string(m) + " KB" : std::to_string(m) + "," + std::to_string(f) + " KB";
}
