/*
 * Fills a listing server with meeting folders of numbered zip files, whose names serve as their
 * content.
 */
#include "docarchive.h"

#include <cstdio>

namespace testsupport {

std::string docName(const std::string &key, int year, int number, int digits)
{
    char buffer[32];
    // The `*` takes its width from `digits`: key "S2", year 24, number 7 and 5 digits give
    // "S2-2400007". A longer number is not cut.
    std::snprintf(buffer, sizeof buffer, "-%02d%0*d", year, digits, number);
    return key + buffer;
}

void addMeetings(ListingServer &server, const std::string &group, const std::string &key,
                 const std::vector<ArchiveMeeting> &meetings, int digits)
{
    for (const ArchiveMeeting &m : meetings) {
        const std::string docs = group + m.folder + "/" + m.docs;
        server.addFolder(docs);
        for (int n = m.first; n < m.first + m.count; ++n) {
            const std::string name = docName(key, m.year, n, digits) + ".zip";
            server.addFile(docs + "/" + name, name);
        }
    }
}

} // namespace testsupport
