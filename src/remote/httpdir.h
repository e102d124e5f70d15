#pragma once
#include "listing/listing.h"
#include "net/proxysettings.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace remote {

class FolderSlash;

// The entries of the remote folder `rfolder` below `baseurl`. Prints
// "rfolder is None !!!!" and returns nothing when `rfolder` is absent.
// `cancel`, when set, aborts the request or the parse at once;
// `freshConnection` opens a new connection instead of reusing a kept-alive
// one. An answer that holds no listing, or passes a bound of
// listingbounds.h, raises an HttpError that names the cause and the URL.
// With `folderSlash`, the folder is asked for with a trailing "/" once its
// server has redirected a folder there.
std::optional<std::vector<ListingEntry>> httpdir(const ProxySettings &proxy,
                                                 const std::optional<std::string> &rfolder,
                                                 const std::string &baseurl,
                                                 const std::atomic<bool> *cancel = nullptr,
                                                 bool freshConnection = false,
                                                 FolderSlash *folderSlash = nullptr);

} // namespace remote
