#pragma once
#include "remote/proxysettings.h"

#include <functional>
#include <string>

namespace remote {

using MessageCallback = std::function<void(const std::string &)>;
using ProgressCallback = std::function<void(int)>;

// "{file}__ZRK{pid}_{thread}_{%m%d%H%M%S}"
std::string tmpfilename(const std::string &filename);

// The explorer's download of one file into a folder (see downloads.cpp).
bool cn_download(const ProxySettings &proxy, const std::string &url, const std::string &rfullpath,
                 const std::string &lfolder, const MessageCallback &_msg = {},
                 const ProgressCallback &pBar = {});

// The mirror's download of one file to a path or into a folder.
bool download(const ProxySettings &proxy, const std::string &url, const std::string &rfullpath,
              const std::string &lfolder, const MessageCallback &_msg = {}, bool localfp = false,
              bool preserve_mtime = false);

} // namespace remote
