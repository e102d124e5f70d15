#include "remote/sizetext.h"
#include "text/ascii.h"


namespace remote {

std::string sizeText(std::uint64_t bytes)
{
    const std::uint64_t whole = bytes / 1024;
    // From the remainder, so that no byte count overflows.
    const std::uint64_t tenth = (bytes % 1024) * 10 / 1024;
    return std::to_string(whole) + (tenth == 0 ? "" : "," + std::to_string(tenth)) + " KB";
}

bool isSizeText(const std::string &text)
{
    const std::string unit = " KB";
    if (text.size() <= unit.size() || text.compare(text.size() - unit.size(), unit.size(), unit) != 0)
        return false;
    const std::string number = text.substr(0, text.size() - unit.size());
    const auto comma = number.find(',');
    const std::string whole = number.substr(0, comma);
    const auto digits = [](const std::string &s) {
        if (s.empty())
            return false;
        for (char c : s)
            if (!text::isAsciiDigit(c))
                return false;
        return true;
    };
    if (!digits(whole) || (whole.size() > 1 && whole[0] == '0'))
        return false;
    if (comma == std::string::npos)
        return true;
    const std::string tenth = number.substr(comma + 1);
    return tenth.size() == 1 && digits(tenth) && tenth != "0";
}

std::optional<std::string> listingMismatch(std::uint64_t bytes, const std::string &listed)
{
    if (!isSizeText(listed))
        return std::nullopt;
    return strictListingMismatch(bytes, listed);
}

std::optional<std::string> strictListingMismatch(std::uint64_t bytes, const std::string &listed)
{
    const std::string got = sizeText(bytes);
    if (got == listed)
        return std::nullopt;
    return "size " + got + " does not match the listing's " + listed;
}

} // namespace remote
