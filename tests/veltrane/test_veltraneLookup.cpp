#include "desktoprecorder.h"
#include "docarchive.h"
#include "guitest.h"
#include "listingserver.h"
#include "zipwriter.h"
#include "veltrane/ui/veltraneMain.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using guitest::idle;
using guitest::waitOnStatus;
using guitest::status;
using guitest::waitUntil;
using testsupport::DesktopRecorder;

// Links to documents and document numbers typed into the address field.

namespace {

const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

const std::string GROUP = "/ftp/tsg_ran/WG1_RL1/";

void typeAddress(MainWindow &w, const QString &text)
{
    w.textInput->setFocus();
    w.textInput->setText(text);
    QTest::keyClick(w.textInput, Qt::Key_Return);
}

QString currentName(const MainWindow &w)
{
    const QModelIndex current = w.tableView->currentIndex();
    return current.isValid() ? current.sibling(current.row(), 0).data().toString() : QString();
}

// Four meetings of RAN1 with 30 documents each, two of them archives with a
// document inside.
class ExplorerLookup : public testing::Test {
protected:
    ExplorerLookup()
    {
        testsupport::addMeetings(server, GROUP, "R1",
                                 {{"TSGR1_116_Athens", 24, 1, 30},
                                  {"TSGR1_116b_Changsha", 24, 31, 30},
                                  {"TSGR1_117_Fukuoka", 24, 61, 30},
                                  {"TSGR1_118_Seoul", 24, 91, 30}});
        for (const std::string name : {"R1-2400070", "R1-2400071"})
            server.addFile(GROUP + "TSGR1_117_Fukuoka/Docs/" + name + ".zip", testzip::bytes({{name + ".docx", "d"}}));
        base = QString::fromStdString(server.baseUrl());
        // The copies of the server's files, by server and path.
        cache = QString::fromStdString(qgetenv("XDG_DATA_HOME").toStdString())
            + QStringLiteral("/Kestrune/veltranecache/127.0.0.1_%1").arg(server.port())
            + QString::fromStdString(GROUP) + "TSGR1_117_Fukuoka/Docs/";
    }

    std::unique_ptr<MainWindow> window()
    {
        auto w = std::make_unique<MainWindow>(base, "/ftp/", downloads.path());
        EXPECT_TRUE(idle(*w));
        server.resetCounters();
        return w;
    }

    testsupport::ListingServer server;
    QString base;
    QString cache;
    QTemporaryDir downloads;
    DesktopRecorder desktop;
};

} // namespace

TEST_F(ExplorerLookup, ALinkToADocumentShowsItsFolderAndOpensIt)
{
    auto w = window();
    const QString docs = QString::fromStdString(GROUP) + "TSGR1_117_Fukuoka/Docs/";
    typeAddress(*w, base + docs + "R1-2400070.zip");
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 1; })) << status(*w);
    EXPECT_EQ(desktop.calls().front(), "path " + (cache + "R1-2400070/R1-2400070.docx").toStdString());
    EXPECT_EQ(w->cpath, docs);
    EXPECT_EQ(currentName(*w), "R1-2400070.zip");
    // The folder's listing, its meeting's (where a list of the meeting's
    // documents would be; in the background, beside the document) and the
    // document.
    ASSERT_TRUE(waitUntil([&] { return server.listingRequestCount() == 2; }));
    std::vector<std::string> paths = server.requestedPaths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{GROUP + "TSGR1_117_Fukuoka/", docs.toStdString(),
                                               docs.toStdString() + "R1-2400070.zip"}));

    // A link the folder does not list: the folder, and what it lacks.
    server.resetCounters();
    const QString meeting = QString::fromStdString(GROUP) + "TSGR1_116_Athens/";
    typeAddress(*w, base + meeting + "Docs/R1-2409999.zip");
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).find("is not listed") != std::string::npos; }));
    EXPECT_EQ(status(*w), "R1-2409999.zip is not listed in " + (base + meeting).toStdString() + "Docs/");
    EXPECT_EQ(w->cpath, meeting + "Docs/");
    EXPECT_EQ(w->tableView->model()->rowCount(), 30);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }));  // the folder and its meeting's
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{meeting.toStdString() + "Docs/", meeting.toStdString()}));
    EXPECT_EQ(desktop.calls().size(), 1u);

    // A file without an extension: no listing in its answer, so its folder
    // tells what it is.
    server.addFile("/ftp/tsg_ran/README", "read me");
    typeAddress(*w, base + "/ftp/tsg_ran/README");
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] {
        return status(*w).rfind("README was not opened: its kind is unknown", 0) == 0;
    })) << status(*w);
    EXPECT_EQ(w->cpath, "/ftp/tsg_ran/");
    EXPECT_EQ(currentName(*w), "README");
}

TEST_F(ExplorerLookup, ADocumentNumberOpensItsDocumentThenItsNeighboursInOneListing)
{
    auto w = window();
    typeAddress(*w, " r1-2400070 ");
    EXPECT_EQ(w->textInput->styleSheet(), "color: green;");  // a number is no address, yet usable
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 1; })) << status(*w);
    EXPECT_EQ(desktop.calls().front(), "path " + (cache + "R1-2400070/R1-2400070.docx").toStdString());
    EXPECT_EQ(w->cpath.toStdString(), GROUP + "TSGR1_117_Fukuoka/Docs/");
    EXPECT_EQ(currentName(*w), "R1-2400070.zip");
    EXPECT_LE(server.listingRequestCount(), 1 + 3);  // the group, then a binary search over four meetings
    EXPECT_EQ(w->progressbar->maximum(), 100);     // the busy bar has stopped

    // Its neighbour: the meeting's folder alone, remembered from the first.
    server.resetCounters();
    typeAddress(*w, "R1-2400071.zip");
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 2; })) << status(*w);
    EXPECT_EQ(server.listingRequestCount(), 1);
    EXPECT_EQ(currentName(*w), "R1-2400071.zip");

    // A number of no group and one of no document: said, and nothing opens.
    server.resetCounters();
    typeAddress(*w, "Q7-2400001");
    EXPECT_EQ(status(*w), "Unknown group \"Q7\" in Q7-2400001: the known groups are SP, S1, S2, S3, S4, S5, S6, "
                          "CP, C1, C3, C4, C6, RP, R1, R2, R3, R4, R5");
    EXPECT_EQ(server.requestCount(), 0);
    typeAddress(*w, "R1-2400500");
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).find("was not found") != std::string::npos; }));
    EXPECT_EQ(status(*w), "R1-2400500 was not found: it is past the last document of RAN1#118, the newest meeting "
                          "of RAN1 that has any (R1-2400120)");
    EXPECT_EQ(desktop.calls().size(), 2u);
    EXPECT_EQ(w->cpath.toStdString(), GROUP + "TSGR1_117_Fukuoka/Docs/");
}

// A document found by its number or its link opens as a double-click does:
// its copy again while the folder's listing shows the same date and size,
// else the document fetched anew.
TEST_F(ExplorerLookup, AFoundDocumentIsFetchedAgainOnlyWhenItChanged)
{
    const std::string docs = GROUP + "TSGR1_117_Fukuoka/Docs/";
    auto w = window();
    const QString link = base + QString::fromStdString(docs) + "R1-2400070.zip";
    struct Step {
        QString typed;
        std::string upload, date;  // the archive's document anew, when not empty, and its date
        std::string opened;
        int requests;
    } const steps[] = {
        {"R1-2400070", "", "", "d", 1},
        {"R1-2400070", "", "", "d", 0},
        {link, "", "", "d", 0},
        {"R1-2400070", "revised", "2024/03/01 10:00", "revised", 1},
        {link, "again", "2024/04/01 10:00", "again", 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.typed.toStdString() + " " + step.upload);
        if (!step.upload.empty())
            server.addFile(docs + "R1-2400070.zip", testzip::bytes({{"R1-2400070.docx", step.upload}}), step.date);
        server.resetCounters();
        const std::size_t before = desktop.calls().size();
        typeAddress(*w, step.typed);
        ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == before + 1; })) << status(*w);
        EXPECT_EQ(desktop.calls().back(), "path " + (cache + "R1-2400070/R1-2400070.docx").toStdString());
        QFile opened(cache + "R1-2400070/R1-2400070.docx");
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        EXPECT_EQ(opened.readAll().toStdString(), step.opened);
        EXPECT_EQ(server.requestsOf(docs + "R1-2400070.zip"), step.requests);
    }
}

TEST_F(ExplorerLookup, EscOrANewAddressStopsTheSearch)
{
    auto w = window();
    server.setLatencyMs(400);
    typeAddress(*w, "R1-2400005");
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).rfind("Looking for the meetings", 0) == 0; }));
    QTest::keyClick(w->textInput, Qt::Key_Escape);  // where the number was typed
    EXPECT_EQ(status(*w), "Stopped looking for R1-2400005");
    EXPECT_EQ(w->progressbar->maximum(), 100);
    // The search ends within its listing, and says nothing more.
    QTest::qWait(600);
    EXPECT_EQ(status(*w), "Stopped looking for R1-2400005");
    EXPECT_EQ(w->cpath, "/ftp/");

    // A new address in the middle of a search takes over.
    typeAddress(*w, "R1-2400005");
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).rfind("Looking for the meetings", 0) == 0; }));
    server.setLatencyMs(0);
    typeAddress(*w, base + "/ftp/tsg_ran/");
    ASSERT_TRUE(idle(*w));
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == "1 items in /ftp/tsg_ran/"; })) << status(*w);
    QTest::qWait(600);
    EXPECT_EQ(w->cpath, "/ftp/tsg_ran/");
    EXPECT_TRUE(desktop.calls().empty());
}
