#pragma once
#include "remote/proxysettings.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace remote {

inline const std::string FTYPE_DIR = "<DIR>";
inline const std::string FTYPE_FILE = "<FILE>";

struct ListingEntry {
    std::string name;
    std::string date;
    std::string ftype;                // "<DIR>" or "<FILE>"
    std::optional<std::string> size;  // files only

    bool isDir() const { return ftype == FTYPE_DIR; }
    bool operator==(const ListingEntry &o) const
    {
        return name == o.name && date == o.date && ftype == o.ftype && size == o.size;
    }
};

// The entries of a listing page, in page order.
std::vector<ListingEntry> find_list(const std::string &html);

// Decodes a page body to UTF-8: the charset of the Content-Type header,
// else that of the page's meta tag, else UTF-8.
std::string decode_body(const std::string &body, const std::string &contentType);

// The entries of the remote folder `rfolder` below `baseurl`. Prints
// "rfolder is None !!!!" and returns nothing when `rfolder` is absent.
// `cancel`, when set, aborts the request at once.
std::optional<std::vector<ListingEntry>> httpdir(const ProxySettings &proxy,
                                                 const std::optional<std::string> &rfolder,
                                                 const std::string &baseurl,
                                                 const std::atomic<bool> *cancel = nullptr);

} // namespace remote
