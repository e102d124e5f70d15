/*
 * Gathers the explorer's helpers under one namespace. The using declarations pass on names from
 * remote, archive and urlcheck unchanged. The inline wrappers share names with functions in remote
 * but put veltraneconfig::proxy() in front of the arguments, so code calling them here uses the
 * explorer's proxy settings without naming them. Calling the remote versions directly means
 * choosing the settings oneself.
 */
#pragma once
// The explorer's utilities: requests through the explorer's proxy settings,
// listings, downloads and opening of documents.
#include "remote/constants.h"
#include "remote/desktop.h"
#include "remote/download.h"
#include "net/http.h"
#include "remote/httpdir.h"
#include "veltrane/archive.h"
#include "veltrane/urlcheck.h"
#include "veltrane/veltraneconfig.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace veltraneutil {

using remote::ListingEntry;
using remote::REMOTE_URL;
using remote::os_name;
using remote::find_list;
using remote::tmpfilename;
using remote::os_open;
using remote::url_open;
using remote::os_open_checked;
using remote::url_open_checked;
using archive::MAX_OPENTDOCNUM;
using archive::fileext;
using archive::isHtml;
using archive::unzip;
using archive::unzip_to;
using archive::unzip_open;
using urlcheck::check_url;
using urlcheck::urlparse;
using urlcheck::decodePath;
using urlcheck::addressPath;
using urlcheck::lastName;
using urlcheck::hasDocumentExtension;

// The proxy object is fetched on each call, and default options apply when `o` is left out.
inline remote::HttpResponse http_request(const std::string &url, const remote::RequestOptions &o = {})
{
    return remote::http_request(veltraneconfig::proxy(), url, o);
}

// `cancel`, when set, aborts the listing at once.
inline std::optional<std::vector<ListingEntry>> httpdir(const std::optional<std::string> &rfolder,
                                                        const std::string &baseurl = REMOTE_URL,
                                                        const std::atomic<bool> *cancel = nullptr)
{
    return remote::httpdir(veltraneconfig::proxy(), rfolder, baseurl, cancel);
}

// The full form, for callers that set more than a progress callback. `options` has no default, so
// a call with four arguments or fewer goes to the overload below. The result must be used, or the
// compiler warns.
[[nodiscard]] inline remote::CnDownloadResult cn_download(const std::string &url, const std::string &rfullpath,
                                                          const std::string &lfolder,
                                                          const remote::MessageCallback &_msg,
                                                          const remote::CnDownloadOptions &options)
{
    return remote::cn_download(veltraneconfig::proxy(), url, rfullpath, lfolder, _msg, options);
}

[[nodiscard]] inline remote::CnDownloadResult cn_download(const std::string &url, const std::string &rfullpath,
                                                          const std::string &lfolder,
                                                          const remote::MessageCallback &_msg = {},
                                                          const remote::ProgressCallback &pBar = {})
{
    // Only the progress callback is filled in; the other options keep their defaults. The
    // five-argument call then picks the overload above by the type of `options`, so this does not
    // call itself.
    remote::CnDownloadOptions options;
    options.pBar = pBar;
    return cn_download(url, rfullpath, lfolder, _msg, options);
}

} // namespace veltraneutil
