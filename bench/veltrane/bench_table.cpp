// What a sort click and a filter keystroke cost on the GUI thread in a folder
// of 20,000 entries, painting included, and the double-click to the filled
// table while the table is sorted by name (the sort holds across folders).
//   build/bench/veltrane/bench_table   (offscreen unless QT_QPA_PLATFORM is set)
#include "eventwait.h"
#include "listingserver.h"
#include "veltrane/ui/veltraneMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const int ENTRIES = 20000;

// Folders first in the page, then documents whose numbers do not come in
// order, as a server that lists by date gives them.
std::string bigListing()
{
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body><table>\n";
    char line[320];
    for (int i = 0; i < ENTRIES; ++i) {
        const bool folder = i < ENTRIES / 20;
        const int number = (i * 7919) % 100000;
        const std::string name = folder ? "TSGS2_" + std::to_string(100 + i) : "S2-24" + std::to_string(100000 + number).substr(1) + ".zip";
        std::snprintf(line, sizeof line, "<tr><td></td><td>%s</td><td>2024/%02d/%02d %02d:%02d</td><td>%s</td></tr>\n",
                      name.c_str(), 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                      folder ? "" : (std::to_string(20 + i % 900) + "," + std::to_string(i % 10) + " KB").c_str());
        html += line;
    }
    return html + "</table></body></html>\n";
}

constexpr int WAIT_MS = 60000;

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double max() const { return *std::max_element(ms.begin(), ms.end()); }
};

// Runs `act` and paints the table, as the next frame would.
double timed(MainWindow &w, const std::function<void()> &act)
{
    QElapsedTimer t;
    t.start();
    act();
    w.tableView->viewport()->repaint();
    w.statusbar->repaint();
    return t.nsecsElapsed() / 1e6;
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
    MainWindow w(QString::fromStdString(server.baseUrl()), "/big/", downloads.path());
    if (!eventwait::idle(w, WAIT_MS)
        || w.tableView->model()->rowCount() != ENTRIES)
        return 1;
    QApplication::processEvents();
    QHeaderView *titles = w.tableView->horizontalHeader();
    const auto click = [&](int column) {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(titles->sectionViewportPosition(column) + 5, titles->height() / 2));
    };

    // The first click on a column makes its keys; later ones only reorder.
    Figures firstClicks, clicks;
    for (int column : {0, 2, 3})
        firstClicks.add(timed(w, [&] { click(column); }));
    for (int round = 0; round < 5; ++round)
        for (int column : {0, 0, 2, 2, 3, 3, 1})
            clicks.add(timed(w, [&] { click(column); }));
    std::printf("sort click, %d entries: first on a column median %.1f ms (max %.1f); later clicks median %.1f ms "
                "(max %.1f)\n",
                ENTRIES, firstClicks.median(), firstClicks.max(), clicks.median(), clicks.max());

    // Typing a document number and taking it back, one key at a time.
    click(0);
    w.filterInput->setFocus();
    Figures typing, erasing;
    const QString typed = QStringLiteral("s2-2401");
    for (int round = 0; round < 5; ++round) {
        for (const QChar c : typed)
            typing.add(timed(w, [&] { QTest::keyClick(w.filterInput, c.toLatin1()); }));
        for (int i = 0; i < typed.size(); ++i)
            erasing.add(timed(w, [&] { QTest::keyClick(w.filterInput, Qt::Key_Backspace); }));
    }
    std::printf("filter keystroke, %d entries: typing median %.1f ms (max %.1f); erasing median %.1f ms (max %.1f)\n",
                ENTRIES, typing.median(), typing.max(), erasing.median(), erasing.max());

    // Double-click to the filled table, sorted by name on arrival.
    server.addFolder("/up/big");
    server.setPage("/up/big/", bigListing());
    const QString done = QStringLiteral("%1 items in /up/big/").arg(ENTRIES);
    Figures navigations;
    for (int run = 0; run < 5; ++run) {
        w.clickToFolder("/up/");
        if (!eventwait::idle(w, WAIT_MS))
            return 1;
        const QPoint at = w.tableView->visualRect(w.tableView->model()->index(0, 0)).center();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (!eventwait::statusReads(w.statusbar, done, WAIT_MS))
            return 1;
        navigations.add(t.nsecsElapsed() / 1e6);
    }
    std::printf("double-click to the filled table sorted by name, %d entries: median %.1f ms (max %.1f)\n", ENTRIES,
                navigations.median(), navigations.max());
    return 0;
}
