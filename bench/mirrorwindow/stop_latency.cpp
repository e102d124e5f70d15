// stop_latency [rounds]: the mirror window (offscreen) against a local
// listing server whose one folder listing, or one file, stalls. Stop is
// pressed while it stalls; the figure is the time until the window shows
// "Paused" (the run has ended), and whether a temporary file is left.
#include "listingserver.h"
#include "mirror/ui/mirrorMain.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool temporaryIn(const std::string &folder)
{
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return false;
    for (const auto &e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().filename().string().find("__ZRK") != std::string::npos)
            return true;
    return false;
}

// One round: the time from Stop to "Paused" in ms, or -1.
double round(bool stallTransfer, int &leftovers)
{
    testsupport::ListingServer server;
    const std::string root = "/ftp/Meeting";
    for (int i = 0; i < 20; ++i)
        server.addFile(root + "/Docs/d" + std::to_string(i) + ".doc", std::string(20000, 'd'));
    server.addFile(root + "/Late/x.doc", "x");
    server.addGeneratedFile(root + "/Docs/zz-big.zip", 8 << 20);
    server.setStalled(stallTransfer ? root + "/Docs/zz-big.zip" : root + "/Late", true);

    QTemporaryDir tmp;
    const std::string local = tmp.path().toStdString() + "/copy";
    mainWindow w(server.baseUrl(), root, local, std::nullopt);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return server.stalledNow() > 0 && (!stallTransfer || temporaryIn(local)); }, 20000))
        return -1;
    const auto t0 = Clock::now();
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    while (w.tProgress->text() != QStringLiteral("Paused")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (Clock::now() - t0 > std::chrono::seconds(90))
            return -1;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    leftovers += temporaryIn(local);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const bool transfer : {true, false}) {
        std::vector<double> ms;
        int leftovers = 0;
        for (int r = 0; r < rounds; ++r)
            ms.push_back(round(transfer, leftovers));
        std::sort(ms.begin(), ms.end());
        std::printf("Stop during a stalled %s -> \"Paused\", %d rounds: min %.0f ms, median %.0f ms, max %.0f ms;"
                    " temporary files left: %d\n",
                    transfer ? "transfer" : "listing", rounds, ms.front(), ms[ms.size() / 2], ms.back(), leftovers);
    }
    return 0;
}
