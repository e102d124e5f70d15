#include "remote/http.h"
#include "remote/listing.h"
#include "remote/printline.h"
#include "remote/urlencode.h"

#include <iostream>

namespace remote {

namespace {

// A listing of 20,000 entries is about 3 MB; anything near this is no listing.
constexpr std::size_t MAX_LISTING_BYTES = 64 * 1024 * 1024;

} // namespace

std::optional<std::vector<ListingEntry>> httpdir(const ProxySettings &proxy,
                                                 const std::optional<std::string> &rfolder,
                                                 const std::string &baseurl,
                                                 const std::atomic<bool> *cancel,
                                                 bool freshConnection)
{
    if (!rfolder) {
        printLine("rfolder is None !!!!");
        return std::nullopt;
    }
    const std::string url = baseurl + percent_encode(*rfolder);
    RequestOptions options;
    options.maxBodyBytes = MAX_LISTING_BYTES;
    options.cancel = cancel;
    options.freshConnection = freshConnection;
    HttpResponse r = http_request(proxy, url, options);
    if (r.isError())
        throw r.statusError();
    const std::string contentType = r.header("Content-Type").value_or("");
    return find_list(decode_body(std::move(r.body), contentType));
}

} // namespace remote
