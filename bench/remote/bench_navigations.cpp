// Ten explorer navigations against a server that answers after 20 ms and
// takes another 20 ms to set up each new connection: the connections opened
// and the total time, as a user clicking through folders meets them.
//   build/bench/remote/bench_navigations [navigations] [latency_ms] [connect_ms]
#include "eventwait.h"
#include "listingserver.h"
#include "veltrane/ui/veltraneMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Limit in ms given to each wait for a status text; a wait that comes back false ends the run with
// exit code 1 and no figures.
constexpr int WAIT_MS = 60000;

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform when constructed. A platform set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int navigations = argc > 1 ? std::atoi(argv[1]) : 10;
    const int latency = argc > 2 ? std::atoi(argv[2]) : 20;
    const int connect = argc > 3 ? std::atoi(argv[3]) : 20;
    QApplication app(argc, argv);

    testsupport::ListingServer server;
    // Each folder gets 20 files, and the root then lists `navigations` folders. The status texts
    // awaited below contain both counts.
    for (int i = 0; i < navigations; ++i)
        for (int j = 0; j < 20; ++j)
            server.addFile("/f" + std::to_string(i) + "/doc" + std::to_string(j) + ".zip", "x");
    server.setLatencyMs(latency);
    server.setConnectLatencyMs(connect);
    QTemporaryDir downloads;

    MainWindow w(QString::fromStdString(server.baseUrl()), "/", downloads.path());
    const QString first = QStringLiteral("%1 items in /").arg(navigations);
    // The first listing must be shown before the clock starts, or its time would count as a
    // navigation's.
    if (!eventwait::statusReads(w.statusbar, first, WAIT_MS))
        return 1;
    // Subtracted at the end, so that connections opened for the first listing are not put down to
    // the navigations.
    const int atStart = server.connectionCount();

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < navigations; ++i) {
        const QString folder = QStringLiteral("/f%1/").arg(i);
        w.clickToFolder(folder);
        // Every folder has 20 items, so the path in the text is what tells this folder's listing
        // from the one before. Waiting here also keeps the navigations strictly one after another.
        if (!eventwait::statusReads(w.statusbar, QStringLiteral("20 items in ") + folder, WAIT_MS))
            return 1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    std::printf("%d navigations, latency %d ms, connect latency %d ms: %.1f ms in all (%.1f ms each)\n",
                navigations, latency, connect, ms, ms / navigations);
    std::printf("connections opened: %d for the first listing and the navigations (%d by the navigations)\n",
                server.connectionCount(), server.connectionCount() - atStart);
    return 0;
}
