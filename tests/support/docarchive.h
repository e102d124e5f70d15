#pragma once
// A small archive of meetings for the document search: a group folder with
// meeting folders, each with a Docs folder of numbered documents.
#include "listingserver.h"

#include <string>
#include <vector>

namespace testsupport {

struct ArchiveMeeting {
    std::string folder;  // "TSGS2_160_Athens_2024-01"
    int year = 24;
    int first = 1;       // running numbers first .. first + count - 1
    int count = 10;
    std::string docs = "Docs";  // the folder's name as the server writes it
};

// The document number `key`-`year``number` with `digits` digits.
std::string docName(const std::string &key, int year, int number, int digits = 5);

// Adds each meeting below `group` (a path ending with "/"): its Docs folder
// with a file "<number>.zip" for each of its numbers, the content being the
// file's name.
void addMeetings(ListingServer &server, const std::string &group, const std::string &key,
                 const std::vector<ArchiveMeeting> &meetings, int digits = 5);

} // namespace testsupport
