#pragma once
#include "remote/proxysettings.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

namespace remote {

using MessageCallback = std::function<void(const std::string &)>;
using ProgressCallback = std::function<void(int)>;

// Raised by a download whose cancel flag was set while its body arrived.
class TransferCancelled : public std::runtime_error {
public:
    explicit TransferCancelled(const std::string &what) : std::runtime_error(what) {}
};

// "{file}__ZRK{pid}_{thread}_{%m%d%H%M%S}"
std::string tmpfilename(const std::string &filename);

// The explorer's download of one file into the folder `lfolder` (which ends
// with a separator). True when the file is there at the end, found or
// fetched. A present, non-empty file is never fetched again.
bool cn_download(const ProxySettings &proxy, const std::string &url, const std::string &rfullpath,
                 const std::string &lfolder, const MessageCallback &_msg = {},
                 const ProgressCallback &pBar = {}, const std::atomic<bool> *cancel = nullptr);

// The mirror's download of one file to the path `lfolder` (localfp) or into
// the folder `lfolder`. True when the file is in place at the end, false
// when its request failed (already reported). A body is always written to a
// temporary file beside the target and renamed only when complete; a broken
// transfer removes its temporary file and raises. `cancel`, checked for each
// chunk, aborts the transfer with TransferCancelled.
bool download(const ProxySettings &proxy, const std::string &url, const std::string &rfullpath,
              const std::string &lfolder, const MessageCallback &_msg = {}, bool localfp = false,
              bool preserve_mtime = false, const std::atomic<bool> *cancel = nullptr);

} // namespace remote
