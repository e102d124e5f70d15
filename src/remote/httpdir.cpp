#include "remote/folderurl.h"
#include "net/http.h"
#include "remote/httpdir.h"
#include "text/printline.h"
#include "text/textutil.h"
#include "text/urlencode.h"

namespace remote {

std::optional<std::vector<ListingEntry>> httpdir(const ProxySettings &proxy,
                                                 const std::optional<std::string> &rfolder,
                                                 const std::string &baseurl,
                                                 const std::atomic<bool> *cancel,
                                                 bool freshConnection,
                                                 FolderSlash *folderSlash)
{
    if (!rfolder) {
        printLine("rfolder is None !!!!");
        return std::nullopt;
    }
    std::string url = baseurl + percent_encode(*rfolder);
    if (folderSlash)
        url = folderSlash->folderUrl(url);
    RequestOptions options;
    options.maxBodyBytes = MAX_LISTING_BYTES;
    options.cancel = cancel;
    options.freshConnection = freshConnection;
    HttpResponse r = http_request(proxy, url, options);
    if (folderSlash)
        folderSlash->learn(url, r.finalUrl);
    if (r.isError())
        throw r.statusError();
    const std::string contentType = r.header("Content-Type").value_or("");
    ListingPage page;
    try {
        page = read_listing(decode_body(std::move(r.body), contentType), cancel);
    } catch (const ListingError &e) {
        const bool cancelled = e.cause() == ListingError::Cancelled;
        throw HttpError(e.what() + std::string(": ") + url, cancelled ? FailureKind::Cancelled : FailureKind::Other);
    }
    if (!page.isListing) {
        // What came instead helps tell a login page from a file.
        const std::string type = lower(contentType.substr(0, contentType.find(';')));
        const bool html = type.empty() || trim(type) == "text/html";
        throw HttpError("No folder listing in the answer" + (html ? std::string() : " (" + trim(type) + ")") + ": "
                        + url);
    }
    return std::move(page.entries);
}

} // namespace remote
