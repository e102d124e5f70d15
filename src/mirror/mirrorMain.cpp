/*
 * Applies a given proxy address, takes the passed options or parses the command line, and checks
 * the three required ones. Control does not return to the caller: a missing option exits with 1,
 * otherwise the process ends with 3.
 */
#include "mirror/mirrorMain.h"

#include "mirror/mconfig.h"

#include <cstdlib>
#include <iostream>

namespace mirrorMain {

void main(std::optional<cmdline::Args> args, const std::optional<std::string> &proxyaddr)
{
    if (cmdline::given(proxyaddr))
        mconfig::setProxyConfiguration(proxyaddr);
    if (!args)
        args = cmdline::parse();
    if (!cmdline::given(args->baseurl) || !cmdline::given(args->rfp) || !cmdline::given(args->lfolder)) {
        std::cout << "Error: --baseurl, --rfp, --lfolder must be present" << std::endl;
        std::exit(1);
    }
    std::cout.flush();
    std::cerr << "The mirror window is not built yet." << std::endl;
    std::exit(3);
}

} // namespace mirrorMain
