/*
 * Splits a path into its folder names and searches them from the deepest up for a meeting.
 */
#include "meetings/foldercaption.h"

#include "meetings/nameutil.h"

#include <vector>

namespace nameutil {

std::string folderCaption(const std::string &path)
{
    std::vector<std::string> folders;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = path.find_first_of("/\\", at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        // Leading, trailing and doubled slashes give empty pieces, which are no folders.
        if (end > at)
            folders.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    if (folders.empty())
        return std::string();
    for (std::size_t i = folders.size(); i-- > 0;) {
        // A meeting in last place stands alone, so its folder name is not repeated.
        if (const auto meeting = mnamefromfoldername(folders[i]))
            return i + 1 == folders.size() ? *meeting : *meeting + " " + folders.back();
    }
    return folders.back();
}

} // namespace nameutil
