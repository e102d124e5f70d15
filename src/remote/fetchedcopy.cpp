/*
 * Matches a fetched copy against its listing row by exact text and byte count.
 */
#include "remote/fetchedcopy.h"

namespace remote {

bool FetchedCopy::current(const std::string &listedDate, const std::string &listedSize,
                          std::uint64_t localBytes) const
{
    // Otherwise a record with empty texts could match.
    if (listedDate.empty() && listedSize.empty())
        return false;
    return date == listedDate && size == listedSize && bytes == localBytes;
}

} // namespace remote
