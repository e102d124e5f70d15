/*
 * Prepares explorer mode: a given proxy address is stored first, then the command line is parsed
 * if the caller passed no options. The "veltrane" command needs --baseurl, --rfp and --lfolder;
 * lacking one, the process ends with status 1.
 */
#include "veltrane/veltraneMain.h"

#include "remote/constants.h"
#include "veltrane/veltraneconfig.h"

#include <cstdlib>
#include <iostream>

namespace veltraneMain {

void main(std::optional<cmdline::Args> args, const std::optional<std::string> &proxyaddr)
{
    if (cmdline::given(proxyaddr))
        veltraneconfig::setProxyConfiguration(proxyaddr);
    if (!args)
        args = cmdline::parse();
    if (args->cmd && *args->cmd == "veltrane") {
        if (!cmdline::given(args->baseurl) || !cmdline::given(args->rfp) || !cmdline::given(args->lfolder)) {
            std::cout << "Error: --baseurl, --rfp, --lfolder must be present" << std::endl;
            std::exit(1);
        }
    }
    std::cout.flush();
    std::cerr << "The explorer window is not built yet." << std::endl;
    std::exit(3);
}

} // namespace veltraneMain
