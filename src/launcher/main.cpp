#include "cmdline/cmdline.h"
#include "mirror/mirrorMain.h"
#include "remote/http.h"
#include "remote/printline.h"
#include "remote/proxyauth.h"
#include "veltrane/veltraneMain.h"
#include "winproxy/winproxy.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char **argv)
{
    // Before any other thread exists: the HTTP library's set-up is not
    // safe while requests run.
    remote::initNetwork();
    cmdline::setProcessArguments(argc, argv);
    const cmdline::Args args = cmdline::parse();
    const std::optional<std::string> proxyaddr = winproxy::check_and_return_proxy();
    remote::printLine(remote::proxyAuthenticationLine());
    if (args.cmd && *args.cmd == "mirror")
        mirrorMain::main(std::nullopt, proxyaddr);
    else
        veltraneMain::main(std::nullopt, proxyaddr);
    // Background tasks still running end with the process; leave without
    // running static destructors under their feet.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}
