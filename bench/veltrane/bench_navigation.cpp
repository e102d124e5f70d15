// Time from the double-click on a folder of 20,000 entries to the filled,
// column-fitted table, and the longest stall of the GUI thread meanwhile
// (a 1 ms timer that measures the gaps between its ticks); then the same
// folder reached by its address typed into the field.
#include "eventwait.h"
#include "listingserver.h"
#include "veltrane/ui/veltraneMain.h"
#include "veltrane/veltraneutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times a large folder twice over: first the bare fetch and parse, then the whole way from the
// double-click to the filled table in a real window. During the second part a timer on the GUI
// thread records the longest gap between its ticks, and a listener on the status texts stamps the
// start and end of the filling, all against one clock. Each run goes back to the root, waits for
// the window to be idle, finds the folder's row, resets the clock and the gap figures, and clicks.
// A wait that runs out or a wrong entry count ends the program with status 1.
const int ENTRIES = 20000;
const int RUNS = 7;

// A listing page in the server's format: folders first, then documents.
std::string bigListing()
{
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body><table>\n"
                       "<tr><th></th><th>Name</th><th>Last modified</th><th>Size</th></tr>\n";
    char line[320];
    for (int i = 0; i < ENTRIES; ++i) {
        // 20000 / 20 is 1000, so rows 0 to 999 are folders and rows 1000 to 19999 are documents.
        const bool folder = i < ENTRIES / 20;
        const std::string name = folder ? "TSGS2_" + std::to_string(100 + i)
                                        : "S2-23" + std::to_string(10000 + i) + ".zip";
        // The temporary string behind the last c_str() lives until the end of this full
        // expression, so the pointer is valid while snprintf reads it. The size limit means that a
        // longer row would be cut, not written past the buffer.
        std::snprintf(line, sizeof line,
                      "<tr><td><img src=\"/icons/%s.gif\" alt=\"\"></td><td><a href=\"%s%s\">%s</a></td>"
                      "<td>2023/%02d/%02d %02d:%02d</td><td>%s</td></tr>\n",
                      folder ? "folder" : "file", name.c_str(), folder ? "/" : "", name.c_str(), 1 + i % 12,
                      1 + i % 28, i % 24, i % 60, folder ? "" : (std::to_string(20 + i % 900) + " KB").c_str());
        html += line;
    }
    return html + "</table></body></html>\n";
}

constexpr int WAIT_MS = 60000;

// Takes its own copy, so that sorting leaves the caller's figures in run order. With 7 values it
// returns index 3, the true middle; with an even number it returns the upper of the two middle
// ones. The vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::ListingServer server;
    server.addFolder("/big");
    server.setPage("/big/", bigListing());
    QTemporaryDir downloads;

    // The background part alone: fetch and parse the listing.
    std::vector<double> fetches;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const auto entries = veltraneutil::httpdir(std::string("/big/"), server.baseUrl());
        fetches.push_back(t.nsecsElapsed() / 1e6);
        if (!entries || entries->size() != size_t(ENTRIES))
            return 1;
    }
    std::printf("httpdir of the folder alone (fetch and parse): median %.1f ms\n", median(fetches));

    MainWindow w(QString::fromStdString(server.baseUrl()), "/", downloads.path());
    if (!eventwait::idle(w, WAIT_MS))
        return 1;

    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    const QString done = QStringLiteral("%1 items in /big/").arg(ENTRIES);
    // The completion runs between these two status texts: it fills and fits the table.
    qint64 fillStart = 0, fillEnd = 0;
    QObject::connect(&w, &veltraneWindow::sBarSignal, [&](const QString &text) {
        if (text == QLatin1String("Retrieving /big/ is done"))
            fillStart = clock.nsecsElapsed();
        else if (text == done)
            fillEnd = clock.nsecsElapsed();
    });
    std::vector<double> totals, stalls, fills;
    for (int run = 0; run < RUNS; ++run) {
        w.clickToFolder("/");
        if (!eventwait::idle(w, WAIT_MS))
            return 1;
        const QAbstractItemModel *m = w.tableView->model();
        int row = 0;
        while (row < m->rowCount() && m->index(row, 0).data().toString() != "big")
            ++row;
        const QPoint at = w.tableView->visualRect(m->index(row, 0)).center();

        clock.start();
        lastTick = 0;
        longestGap = 0;
        ticker.start(1);
        QTest::mouseClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (!eventwait::statusReads(w.statusbar, done, WAIT_MS))
            return 1;
        const double total = clock.nsecsElapsed() / 1e6;
        // The table is filled in the last callback: count the gap up to its end too.
        longestGap = std::max(longestGap, clock.nsecsElapsed() - lastTick);
        ticker.stop();
        totals.push_back(total);
        stalls.push_back(longestGap / 1e6);
        fills.push_back((fillEnd - fillStart) / 1e6);
        std::printf("run %d: %.1f ms to the filled table (of which %.1f ms filling and fitting on the GUI thread), "
                    "longest GUI stall %.1f ms, %d rows\n",
                    run + 1, total, fills.back(), longestGap / 1e6, w.tableView->model()->rowCount());
    }
    std::printf("%d entries over %d runs: median %.1f ms (min %.1f, max %.1f); filling median %.1f ms; "
                "longest GUI stall median %.1f ms (max %.1f)\n",
                ENTRIES, RUNS, median(totals), *std::min_element(totals.begin(), totals.end()),
                *std::max_element(totals.begin(), totals.end()), median(fills), median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));

    // The same folder by its address, pasted into the field: Return to the
    // filled table, and the listings that the server answered meanwhile.
    std::vector<double> pasted;
    for (int run = 0; run < RUNS; ++run) {
        w.clickToFolder("/");
        if (!eventwait::idle(w, WAIT_MS))
            return 1;
        w.textInput->setFocus();
        w.textInput->setText(QString::fromStdString(server.baseUrl()) + "/big/");
        server.resetCounters();
        clock.start();
        QTest::keyClick(w.textInput, Qt::Key_Return);
        if (!eventwait::statusReads(w.statusbar, done, WAIT_MS))
            return 1;
        pasted.push_back(clock.nsecsElapsed() / 1e6);
        std::printf("pasted address, run %d: %.1f ms to the filled table, %d listing(s) of the folder\n", run + 1,
                    pasted.back(), server.listingRequestCount());
    }
    std::printf("pasted address over %d runs: median %.1f ms (min %.1f, max %.1f)\n", RUNS, median(pasted),
                *std::min_element(pasted.begin(), pasted.end()), *std::max_element(pasted.begin(), pasted.end()));
    return 0;
}
