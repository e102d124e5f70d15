#pragma once
// The meetings of a group, read from its folder's listing.
#include "listing/listing.h"

#include <optional>
#include <string>
#include <vector>

namespace docsearch {

struct Meeting {
    std::string folder;  // the entry's name: "TSGS2_165_Hyderabad_2024-10"
    std::string name;    // its meeting name: "SA2#165"
    int number = 0;
    int rank = 0;        // after the number: none 0, ad-hoc 1, bis 2
    std::optional<int> year;  // a "2024-10" in the folder name, as 24

    // The place of the meeting in its group's order.
    long order() const { return long(number) * 4 + rank; }
};

// The folders of `entries` that are meetings of group `key` (by the
// meeting-name patterns), ordered by meeting number, then bis and ad-hoc
// after the plain one, then by name.
std::vector<Meeting> meetingsOf(const std::vector<remote::ListingEntry> &entries, const std::string &key);

} // namespace docsearch
