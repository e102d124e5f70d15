/*
 * Orders names byte by byte after asciiLower(), so names that differ only in what it folds count
 * as one map key.
 */
#include "platform/registry.h"
#include "text/ascii.h"

#include <algorithm>

namespace platform {

bool NameLess::operator()(const std::string &a, const std::string &b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
                                            // Compared unsigned, so UTF-8 bytes from 0x80 sort
                                            // after ASCII.
                                            return static_cast<unsigned char>(text::asciiLower(x))
                                                   < static_cast<unsigned char>(text::asciiLower(y));
                                        });
}

} // namespace platform
