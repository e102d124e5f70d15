#pragma once
#include <string>

namespace remote {

// A calendar date and time of day without zone, standing for UTC.
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Sets access and modification times of `path` to `t` read as UTC.
void updatemtime(const std::string &path, const DateTime &t);
// "Sun, 30 Apr 2023 12:34:56 GMT" (any letter case, GMT or UTC).
void updatefiletime(const std::string &localfile, const std::string &lastModified);
// "2023/04/30 12:34".
void updatefoldertime(const std::string &localfolder, const std::string &date);

} // namespace remote
