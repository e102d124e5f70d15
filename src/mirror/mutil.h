/*
 * Gives the mirror one namespace over the remote layer. Names that need no proxy are brought in
 * unchanged by using-declarations. The wrappers for requests, listings and downloads ask
 * mconfig::proxy() at each call and hand every other argument on as it came, so callers never deal
 * with the proxy.
 */
#pragma once
// The mirror's utilities: requests through the mirror's proxy settings,
// listings, downloads, file times and opening.
#include "mirror/mconfig.h"
#include "remote/constants.h"
#include "remote/desktop.h"
#include "remote/download.h"
#include "remote/filetime.h"
#include "net/http.h"
#include "remote/httpdir.h"

#include <optional>
#include <string>
#include <vector>

namespace mutil {

using remote::ListingEntry;
using remote::REMOTE_URL;
using remote::os_name;
using remote::find_list;
using remote::tmpfilename;
using remote::updatefiletime;
using remote::updatefoldertime;
using remote::updatemtime;
using remote::os_open;
using remote::startfile;

inline remote::HttpResponse http_request(const std::string &url, const remote::RequestOptions &o = {})
{
    return remote::http_request(mconfig::proxy(), url, o);
}

// The search phase passes its stop flag as `cancel` and one FolderSlash shared by its workers, and
// takes an empty optional for an empty listing.
inline std::optional<std::vector<ListingEntry>> httpdir(const std::optional<std::string> &rfolder,
                                                        const std::string &baseurl = REMOTE_URL,
                                                        const std::atomic<bool> *cancel = nullptr,
                                                        bool freshConnection = false,
                                                        remote::FolderSlash *folderSlash = nullptr)
{
    return remote::httpdir(mconfig::proxy(), rfolder, baseurl, cancel, freshConnection, folderSlash);
}

// Chosen when the fifth argument is a DownloadOptions; with a bool there, or only four arguments,
// the overload below is called.
[[nodiscard]] inline remote::DownloadResult download(const std::string &url, const std::string &rfullpath,
                                                     const std::string &lfolder, const remote::MessageCallback &_msg,
                                                     const remote::DownloadOptions &options)
{
    return remote::download(mconfig::proxy(), url, rfullpath, lfolder, _msg, options);
}

// True when the file is in place at the end (see DownloadOptions for the flags).
[[nodiscard]] inline bool download(const std::string &url, const std::string &rfullpath, const std::string &lfolder,
                                   const remote::MessageCallback &_msg = {}, bool localfp = false,
                                   bool preserve_mtime = false)
{
    // Options not set here keep the defaults of DownloadOptions. Only inPlace() of the result is
    // returned, so a caller that needs more of it uses the other overload.
    remote::DownloadOptions options;
    options.localfp = localfp;
    options.preserveMtime = preserve_mtime;
    return download(url, rfullpath, lfolder, _msg, options).inPlace();
}

} // namespace mutil
