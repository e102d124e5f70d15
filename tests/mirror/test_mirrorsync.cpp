// The mirror window kept in sync: Sync again in the same window, what each
// run brought, the sync every so many minutes, and how a stopped run looks.
#include "docarchive.h"
#include "guitest.h"
#include "mirrorwindowfixture.h"
#include "listingserver.h"
#include "mirror/ui/arrivalsdialog.h"
#include "mirror/fetchrecord.h"
#include "mirror/ui/mirrorMain.h"
#include "mirror/syncsetting.h"
#include "remote/desktop.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using guitest::app;
using guitest::waitUntil;
using namespace mirrorMain;

namespace {

using testmirror::DesktopRecorder;

const std::string GROUP = "/ftp/tsg_sa/WG2_Arch/";
const std::string DOCS = GROUP + "TSGS2_160_Xiamen/Docs";

// The action of `menu` (or of its submenus) that reads `text`.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction *inner = actionNamed(a->menu(), text))
                return inner;
    }
    return nullptr;
}

class MirrorSyncTest : public testmirror::MirrorWindowFixture {
protected:

    // The button's menu as the user opens it, with its items' states set.
    QMenu *openMenu(mainWindow &w)
    {
        emit w.bStart->customContextMenuRequested(QPoint(5, 5));
        w.startMenu()->close();
        return w.startMenu();
    }
    bool finished(const mainWindow &w) const { return w.bStart->text() == "Open" && !w.running(); }

    testsupport::ListingServer server;
};

// A meeting's Docs folder mirrored; 25 documents come and one is revised;
// Sync again in the same window fetches those 26 alone, counts them and
// lists them; F5 syncs again and finds nothing new.
TEST_F(MirrorSyncTest, SyncAgainFetchesWhatCameAndListsIt)
{
    server.setLatencyMs(20);
    testsupport::addMeetings(server, GROUP, "S2", {{"TSGS2_160_Xiamen", 24, 1, 40}});
    mainWindow w(server.baseUrl(), DOCS + "/", local(), std::nullopt);
    EXPECT_EQ(w.windowTitle(), "Download Folder - SA2#160 Docs");
    EXPECT_FALSE(openMenu(w)->actions().isEmpty());
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finished(w); }));
    EXPECT_EQ(w.tProgress->text(), "Downloading files [40/40]: Completed");
    EXPECT_EQ(w.tSummary->text(), "40 new, 0 changed, 0 up to date");

    testsupport::addMeetings(server, GROUP, "S2", {{"TSGS2_160_Xiamen", 24, 41, 25}});
    const std::string revised = DOCS + "/" + testsupport::docName("S2", 24, 7) + ".zip";
    server.addFile(revised, "revised", "2024/02/20 09:15");
    std::vector<std::string> came = {revised};
    for (int n = 41; n < 66; ++n)
        came.push_back(DOCS + "/" + testsupport::docName("S2", 24, n) + ".zip");
    std::sort(came.begin(), came.end());
    server.resetCounters();

    QAction *again = actionNamed(openMenu(w), "Sync again");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isEnabled());
    again->trigger();
    EXPECT_EQ(w.bStart->text(), "Stop");
    EXPECT_EQ(w.state, STATE_ONPROGRESS);
    EXPECT_FALSE(w.canSyncAgain());
    EXPECT_TRUE(w.tSummary->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return finished(w); }));
    EXPECT_EQ(w.state, STATE_FINISHED);

    std::vector<std::string> asked;
    for (std::string p : server.requestedPaths())
        if (p.size() > 4 && p.compare(p.size() - 4, 4, ".zip") == 0) {
            // The folder as the explorer hands it, with its closing "/".
            if (const auto twice = p.find("//"); twice != std::string::npos)
                p.erase(twice, 1);
            asked.push_back(p);
        }
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, came);
    EXPECT_EQ(server.fileRequestCount(), 26);
    EXPECT_EQ(w.tProgress->text(), "Downloading files [65/65]: Completed");
    EXPECT_EQ(w.tSummary->text(), "25 new, 1 changed, 39 up to date");
    EXPECT_EQ(w.lastOutcome().newFiles, 25);
    EXPECT_EQ(w.lastOutcome().changedFiles, 1);
    // Not the active window: the desktop is told, where it can be.
    EXPECT_EQ(w.lastNotice(), "25 new documents: S2-2400041.zip, S2-2400042.zip, S2-2400043.zip and 22 more; 1 changed");

    // The line above the status line opens the list of what came.
    QTest::mouseClick(w.tSummary, Qt::LeftButton);
    ArrivalsDialog *list = w.arrivalsDialog();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->list->count(), 26);
    std::vector<std::string> shown;
    for (int i = 0; i < list->list->count(); ++i)
        shown.push_back(list->list->item(i)->text().toStdString());
    // By path, as the folder lists them.
    EXPECT_EQ(shown.front(), "changed  /" + testsupport::docName("S2", 24, 7) + ".zip");
    for (int n = 41; n < 66; ++n)
        EXPECT_EQ(shown[std::size_t(n - 40)], "new      /" + testsupport::docName("S2", 24, n) + ".zip");

    // A click on a line opens its file; the button opens its folder.
    QListWidgetItem *line = list->list->item(3);
    const QString file = list->localPathAt(3);
    EXPECT_TRUE(fs::is_regular_file(file.toStdString()));
    QTest::mouseClick(list->list->viewport(), Qt::LeftButton, {}, list->list->visualItemRect(line).center());
    ASSERT_EQ(desktop.paths, std::vector<std::string>{file.toStdString()});
    QTest::mouseClick(list->folderButton, Qt::LeftButton);
    ASSERT_EQ(desktop.paths.size(), 2u);
    EXPECT_EQ(fs::path(desktop.paths[1]), fs::path(file.toStdString()).parent_path());
    list->close();

    // F5 in the window: the same again, and nothing is new.
    server.resetCounters();
    guitest::activate(w);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(w.bStart->text(), "Stop");
    ASSERT_TRUE(waitUntil([&] { return finished(w); }));
    EXPECT_EQ(server.fileRequestCount(), 0);
    EXPECT_EQ(w.tSummary->text(), "Nothing new, 65 up to date");
    EXPECT_EQ(w.lastOutcome().arrived.size(), 0u);
    EXPECT_EQ(w.arrivalsDialog()->list->count(), 0);
    EXPECT_FALSE(actionNamed(openMenu(w), "Show new and changed files")->isEnabled());
}

// A line of the list opens its file by the explorer's rules: a program, a
// script or a file of a kind not known shows its folder instead.
TEST_F(MirrorSyncTest, ListOpensDocumentsAndShowsTheFolderOfAnythingElse)
{
    const std::vector<std::pair<std::string, bool>> files = {
        {"/Docs/S2-2400001.zip", true}, {"/Docs/notes.txt", true},  {"/Docs/report.docx", true},
        {"/Docs/setup.exe", false},     {"/Docs/run.ps1", false},   {"/Docs/macro.docm", false},
        {"/Docs/data.xyz", false},
    };
    server.addFolder("/ftp/M");
    for (const auto &f : files)
        server.addFile("/ftp/M" + f.first, "x");
    mainWindow w(server.baseUrl(), "/ftp/M", local(), std::nullopt);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finished(w); }));
    w.showArrivals();
    ArrivalsDialog *list = w.arrivalsDialog();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list->count(), int(files.size()));
    for (int row = 0; row < list->list->count(); ++row) {
        const std::string path = list->localPathAt(row).toStdString();
        const auto f = std::find_if(files.begin(), files.end(), [&](const auto &e) { return local() + e.first == path; });
        ASSERT_NE(f, files.end()) << path;
        desktop.paths.clear();
        QListWidgetItem *line = list->list->item(row);
        QTest::mouseClick(list->list->viewport(), Qt::LeftButton, {}, list->list->visualItemRect(line).center());
        EXPECT_EQ(desktop.paths, std::vector<std::string>{f->second ? path : local() + "/Docs"}) << f->first;
    }
}

// Stop after a third of the files: the bar keeps that share, the line above
// the status line says how far the run got, the button offers Restart. Every
// file hangs after its first piece until let go; the first ten asked for are
// let go, so that the stop comes with exactly ten done and ten hanging.
TEST_F(MirrorSyncTest, StopKeepsTheShareDone)
{
    constexpr int FILES = 30;
    const auto name = [](int i) { return "/ftp/Meeting/f" + std::to_string(i) + ".bin"; };
    server.addFolder("/ftp/Meeting");
    for (int i = 0; i < FILES; ++i) {
        server.addFile(name(i), std::string(150000, char('a' + i % 26)));
        server.setStalled(name(i), true);
    }
    mainWindow w(server.baseUrl(), "/ftp/Meeting", local(), std::nullopt);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.stalledNow() == 10; }));
    // Which ten first, then let them go: a file let go ends at once, and its
    // worker asks for the next.
    std::vector<std::string> asked;
    for (int i = 0; i < FILES; ++i)
        if (server.requestsOf(name(i)) > 0)
            asked.push_back(name(i));
    ASSERT_EQ(asked.size(), 10u);
    for (const std::string &path : asked)
        server.setStalled(path, false);
    ASSERT_TRUE(waitUntil([&] {
        return w.tProgress->text().startsWith("Downloading files [10/") && server.stalledNow() == 10;
    }));
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    EXPECT_EQ(w.bStart->text(), "Restart");
    ASSERT_TRUE(waitUntil([&] { return w.tProgress->text() == "Paused" && !w.running(); }));
    EXPECT_EQ(w.state, STATE_PAUSED);

    int done = 0;
    for (int i = 0; i < FILES; ++i)
        done += fs::is_regular_file(local() + "/f" + std::to_string(i) + ".bin") ? 1 : 0;
    EXPECT_EQ(done, 10);
    EXPECT_EQ(w.tSummary->text(), QStringLiteral("Stopped at 10 of %1 files").arg(FILES));
    EXPECT_EQ(w.pBar1->value(), 10 + 33 * 9 / 10);
}

// Syncing every so many minutes: chosen in the menu before the first run, it
// is kept in the destination's record once the run made it, the next sync
// comes by itself and its time is shown, and a window opened later on the
// same folder finds the choice; turned off, nothing more comes.
TEST_F(MirrorSyncTest, SyncEveryFewMinutesIsRememberedAndRunsByItself)
{
    server.addFolder("/ftp/Meeting");
    server.addFile("/ftp/Meeting/a.txt", "a");
    mainWindow w(server.baseUrl(), "/ftp/Meeting/", local(), std::nullopt);
    w.setMinuteLength(std::chrono::milliseconds(20));
    QMenu *menu = openMenu(w);
    QAction *automatic = actionNamed(menu, "Sync every 15 minutes");
    ASSERT_NE(automatic, nullptr);
    EXPECT_FALSE(automatic->isChecked());
    QAction *every5 = actionNamed(menu, "Every 5 minutes");
    ASSERT_NE(every5, nullptr);
    every5->trigger();
    EXPECT_EQ(w.sync(), (syncsetting::Sync{true, 5}));
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_EQ(automatic->text(), "Sync every 5 minutes");
    EXPECT_EQ(w.tSummary->text(), "Syncs every 5 minutes once started");
    EXPECT_FALSE(w.nextSync().isValid());

    QTest::mouseClick(w.bStart, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finished(w); }));
    EXPECT_TRUE(w.tSummary->text().startsWith("1 new, 0 changed, 0 up to date; next sync at "))
        << w.tSummary->text().toStdString();
    EXPECT_EQ(syncsetting::read(fs::path(local()), server.baseUrl() + "/ftp/Meeting"), (syncsetting::Sync{true, 5}));

    // The next run comes by itself, and the one after it.
    const int listingsOfOneRun = server.listingRequestCount();
    server.addFile("/ftp/Meeting/b.txt", "b");
    ASSERT_TRUE(waitUntil([&] { return server.listingRequestCount() >= 3 * listingsOfOneRun && finished(w); }));
    EXPECT_TRUE(fs::is_regular_file(local() + "/b.txt"));

    {
        mainWindow later(server.baseUrl(), "/ftp/Meeting", local(), std::nullopt);
        EXPECT_EQ(later.sync(), (syncsetting::Sync{true, 5}));
        EXPECT_TRUE(actionNamed(openMenu(later), "Sync every 5 minutes")->isChecked());
        EXPECT_EQ(later.tSummary->text(), "Syncs every 5 minutes once started");
        EXPECT_EQ(later.state, STATE_READY);
    }

    actionNamed(openMenu(w), "Sync every 5 minutes")->trigger();
    EXPECT_EQ(w.sync(), (syncsetting::Sync{false, 5}));
    ASSERT_TRUE(waitUntil([&] { return finished(w); }));
    EXPECT_FALSE(w.nextSync().isValid());
    EXPECT_FALSE(w.tSummary->text().contains("next sync"));
    mainWindow afterwards(server.baseUrl(), "/ftp/Meeting/", local(), std::nullopt);
    EXPECT_EQ(afterwards.sync(), (syncsetting::Sync{false, 5}));

    // Closed with a sync due, the window starts none.
    actionNamed(openMenu(w), "Sync every 5 minutes")->trigger();
    EXPECT_TRUE(w.nextSync().isValid());
    w.close();
    EXPECT_FALSE(w.canSyncAgain());
    EXPECT_EQ(w.bStart->text(), "Open");
}

} // namespace
