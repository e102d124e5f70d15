#pragma once
#include <stdexcept>
#include <string>

namespace xlsx {

// A workbook that can not be read, or that is past a bound; its text names
// the cause (and the part, where there is one).
class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const std::string &what) : std::runtime_error(what) {}
};

} // namespace xlsx
