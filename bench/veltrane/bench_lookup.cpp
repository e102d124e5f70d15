// Time from Return on a document number in the explorer's address field to
// the document opened, and the listings it took, against a local archive of
// 20 meetings with 3,000 documents each and 20 ms per answer: cold (no
// ranges remembered), warm (the meeting's range remembered), for a
// document that arrived after its meeting was last listed, and for numbers
// past the newest meeting's Docs folder in its Inbox (a meeting under way):
// cold, warm (a neighbour of one found there) and one that arrived in Inbox
// after it was listed.
// Run: build/bench/veltrane/bench_lookup (offscreen by default).
#include "desktoprecorder.h"
#include "docarchive.h"
#include "eventwait.h"
#include "listingserver.h"
#include "zipwriter.h"
#include "veltrane/ui/veltraneMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string GROUP = "/ftp/tsg_ran/WG1_RL1/";
const int MEETINGS = 20;
const int DOCS = 3000;
const int LATENCY_MS = 20;

struct Figure {
    double ms = 0;
    int listings = 0;
};

void report(const char *what, std::vector<Figure> figures)
{
    std::sort(figures.begin(), figures.end(), [](const Figure &a, const Figure &b) { return a.ms < b.ms; });
    int most = 0;
    for (const Figure &f : figures)
        most = std::max(most, f.listings);
    std::printf("%-34s median %7.1f ms, longest %7.1f ms, at most %d listings (%zu lookups)\n", what,
                figures[figures.size() / 2].ms, figures.back().ms, most, figures.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qunsetenv("APPDATA");
    QApplication app(argc, argv);

    testsupport::ListingServer server;
    std::vector<testsupport::ArchiveMeeting> meetings;
    for (int i = 0; i < MEETINGS; ++i)
        meetings.push_back({"TSGR1_" + std::to_string(100 + i) + "_Seoul_20" + std::to_string(23 + i / 10) + "-0"
                                + std::to_string(1 + i % 9),
                            23 + i / 10, 1 + (i % 10) * DOCS, DOCS});
    testsupport::addMeetings(server, GROUP, "R1", meetings);
    // The numbers looked up, across the meetings, and their neighbours.
    std::vector<std::pair<std::string, std::string>> targets;  // number, its Docs folder
    for (int i = 0; i < MEETINGS; i += 3) {
        const auto &m = meetings[i];
        for (int k : {0, 1}) {
            const std::string number = testsupport::docName("R1", m.year, m.first + 1234 + k);
            server.addFile(GROUP + m.folder + "/Docs/" + number + ".zip",
                           testzip::bytes({{number + ".docx", "document"}}));
            if (k == 0)
                targets.push_back({number, GROUP + m.folder + "/Docs/"});
        }
    }
    server.setLatencyMs(LATENCY_MS);

    testsupport::DesktopRecorder desktop;
    QTemporaryDir downloads;
    MainWindow window(QString::fromStdString(server.baseUrl()), "/ftp/", downloads.path());
    window.show();
    if (!eventwait::idle(window, 60000))
        return 1;
    const QString ranges = home.path() + "/Kestrune/docranges.db";

    const auto lookup = [&](const std::string &number, Figure &figure) {
        const std::size_t before = desktop.calls().size();
        server.resetCounters();
        QElapsedTimer t;
        t.start();
        window.textInput->setFocus();
        window.textInput->setText(QString::fromStdString(number));
        QTest::keyClick(window.textInput, Qt::Key_Return);
        if (!eventwait::until([&] { return desktop.calls().size() > before; }, 60000)) {
            std::fprintf(stderr, "%s: not opened (%s)\n", number.c_str(), window.statusbar->currentMessage().toUtf8().constData());
            return false;
        }
        figure.ms = t.nsecsElapsed() / 1e6;
        figure.listings = server.requestCount() - server.fileRequestCount();
        return true;
    };

    std::vector<Figure> cold, warm;
    for (const auto &[number, docs] : targets) {
        QFile::remove(ranges);
        Figure f;
        if (!lookup(number, f) || window.cpath.toStdString() != docs)
            return 1;
        cold.push_back(f);
    }
    // With the ranges of every meeting looked at remembered: the neighbours.
    for (const auto &[number, docs] : targets) {
        Figure f;
        if (!lookup(number, f))
            return 1;
    }
    for (const auto &[number, docs] : targets) {
        auto n = number;
        n.back() = char(n.back() + 1);
        Figure f;
        if (!lookup(n, f))
            return 1;
        warm.push_back(f);
    }
    // A document that arrived in the newest meeting after it was listed.
    const auto &newest = meetings.back();
    const std::string late = testsupport::docName("R1", newest.year, newest.first + DOCS);
    server.addFile(GROUP + newest.folder + "/Docs/" + late + ".zip", testzip::bytes({{late + ".docx", "late"}}));
    Figure arrived;
    if (!lookup(late, arrived))
        return 1;

    // The meeting under way: 200 numbers past its Docs folder in its Inbox.
    const std::string inbox = GROUP + newest.folder + "/Inbox/";
    const int INBOX = 200;
    const auto inboxNumber = [&](int k) {
        return testsupport::docName("R1", newest.year, newest.first + DOCS + 1 + k);
    };
    for (int k = 0; k < INBOX; ++k) {
        const std::string number = inboxNumber(k);
        server.addFile(inbox + number + ".zip", testzip::bytes({{number + ".docx", "in the inbox"}}));
    }
    std::vector<Figure> inboxCold, inboxWarm;
    for (int k = 10; k < INBOX; k += 40) {
        QFile::remove(ranges);
        Figure f;
        if (!lookup(inboxNumber(k), f) || window.cpath.toStdString() != inbox)
            return 1;
        inboxCold.push_back(f);
        if (!lookup(inboxNumber(k + 1), f) || window.cpath.toStdString() != inbox)
            return 1;
        inboxWarm.push_back(f);
    }
    const std::string arrivedInInbox = inboxNumber(INBOX);
    server.addFile(inbox + arrivedInInbox + ".zip", testzip::bytes({{arrivedInInbox + ".docx", "new"}}));
    Figure inboxArrived;
    if (!lookup(arrivedInInbox, inboxArrived) || window.cpath.toStdString() != inbox)
        return 1;

    std::printf("%d meetings x %d documents, %d ms per answer\n", MEETINGS, DOCS, LATENCY_MS);
    report("cold (no ranges remembered)", cold);
    report("warm (the meeting's range kept)", warm);
    report("past the newest meeting's last", {arrived});
    report("newest's Inbox, cold", inboxCold);
    report("newest's Inbox, warm (a neighbour)", inboxWarm);
    report("arrived in Inbox since listed", {inboxArrived});
    return 0;
}
