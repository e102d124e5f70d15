#include "cmdline/cmdline.h"
#include "mirror/mconfig.h"
#include "mirror/ui/mirrorMain.h"
#include "platform/system.h"
#include "net/http.h"
#include "text/printline.h"
#include "net/proxyauth.h"
#include "veltrane/ui/veltraneMain.h"
#include "veltrane/veltraneconfig.h"
#include "winproxy/backgrounddiscovery.h"
#include "winproxy/pacclient.h"
#include "winproxy/winproxy.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_LEAK_CHECK 1
#include <sanitizer/lsan_interface.h>
#endif
#endif

int main(int argc, char **argv)
{
    // Started by proxy discovery to run a proxy script where it can be
    // ended (Windows): nothing else of the program happens.
    if (argc == 2 && argv[1] == winproxy::PAC_EVAL_OPTION)
        return winproxy::servePacEvaluation();
    platform::useParentConsole();
    // Before any other thread exists: the HTTP library's set-up is not
    // safe while requests run.
    remote::initNetwork();
    cmdline::setProcessArguments(argc, argv);
    const cmdline::Args args = cmdline::parse();
    const bool mirror = args.cmd && *args.cmd == "mirror";
    // The proxy of the server the window starts on; the window shows at
    // once even while a PAC address does not answer.
    const std::string server = winproxy::discoveryServer(args.cmd ? args.baseurl : std::nullopt);
    winproxy::discoverInBackground(mirror ? mconfig::proxy() : veltraneconfig::proxy(), [server] {
        const std::optional<std::string> found = winproxy::discoverProxy(server);
        remote::printLine(remote::proxyAuthenticationLine());
        return found;
    });
    // The windows grow with the screen's scale (Windows' display setting,
    // the desktop's elsewhere): laid out for 96 dots per inch, a window at
    // 150 % is half as large again, rather than its text growing alone
    // past the room the layout gives it.
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    if (mirror)
        mirrorMain::main(std::nullopt, std::nullopt);
    else
        veltraneMain::main(std::nullopt, std::nullopt);
    // Background tasks still running end with the process; leave without
    // running static destructors under their feet.
    std::cout.flush();
    std::fflush(nullptr);
    platform::releaseParentConsole();
#ifdef KESTRUNE_LEAK_CHECK
    // _Exit skips the sanitizer's own check at exit: a sanitized build looks
    // for leaks here, once the window and the application are gone.
    __lsan_do_leak_check();
#endif
    std::_Exit(0);
}
