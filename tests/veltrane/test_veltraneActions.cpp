/*
 * Drives a real MainWindow by mouse and keyboard against a local listing server, then compares the
 * status line, the requests the server saw and the files on disk. Recorders take the place of the
 * desktop and of the mirror launcher, so what would be opened or started is compared as text; one
 * test uses the real launcher. Work goes on after a click has returned, so the tests wait for a
 * status text, a recorded call or an idle window before they check results. Tests that look into
 * the cache first point XDG_DATA_HOME at a temporary folder.
 */
#include "desktoprecorder.h"
#include "guitest.h"
#include "listingserver.h"
#include "scopedenv.h"
#include "zipwriter.h"
#include "remote/desktop.h"
#include "veltrane/cascade.h"
#include "veltrane/task.h"
#include "veltrane/ui/veltraneMain.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

using guitest::idle;
using guitest::waitOnStatus;
using guitest::status;
using guitest::waitUntil;
using testsupport::DesktopRecorder;

namespace {

using Strings = std::vector<std::string>;

// googletest takes ownership of the environment, sets it up before the first test and tears it
// down after the last, so nothing here deletes it.
const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

// Records mirror launches, with the number of file requests the server had
// seen at that moment.
class LaunchRecorder : public task::Launcher {
public:
    // The recorder is the global launcher for as long as it lives, and its destructor sets the
    // launcher to null, so two of them must not overlap. The tests declare it before their window,
    // which is therefore destroyed first. Without a server the request counts are recorded as 0.
    explicit LaunchRecorder(const testsupport::ListingServer *server = nullptr) : m_server(server)
    {
        task::setLauncher(this);
    }
    ~LaunchRecorder() override { task::setLauncher(nullptr); }
    bool startDetached(const std::string &program, const std::vector<std::string> &args) override
    {
        std::string line = program;
        for (const auto &a : args)
            line += " [" + a + "]";
        calls.push_back(line);
        // Taken at the moment of the launch, since a count read after the test's waiting could not
        // tell whether the folders went before the files.
        fileRequestsAtLaunch.push_back(m_server ? m_server->fileRequestCount() : 0);
        return result;
    }
    Strings calls;
    std::vector<int> fileRequestsAtLaunch;
    bool result = true;

private:
    const testsupport::ListingServer *m_server;
};

Strings texts(const QSignalSpy &spy)
{
    // Collects the first argument of each emission in order, which keeps the passing status texts
    // that the status line itself has already replaced.
    Strings out;
    for (const auto &args : spy)
        out.push_back(args.at(0).toString().toStdString());
    return out;
}

void doubleClick(MainWindow &w, const QString &name)
{
    // The row is looked up in the view's model, so a row hidden by a filter is not found. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    const QModelIndex index = w.tableView->model()->index(guitest::rowNamed(w.tableView, name), 0);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    const QPoint at = w.tableView->visualRect(index).center();
    // An item view accepts a double-click only on the item that was pressed just before, so a
    // plain click at the same point goes first.
    QTest::mouseClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Selects the named rows, in the order given, as ctrl-clicks would.
void select(MainWindow &w, const QStringList &names)
{
    // The rows are added with Select, which keeps what is selected already, so the old selection
    // has to be cleared first. The Rows flag extends each index to its whole row.
    w.tableView->clearSelection();
    for (const QString &name : names) {
        const QModelIndex index = w.tableView->model()->index(guitest::rowNamed(w.tableView, name), 0);
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        w.tableView->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void typeAddress(MainWindow &w, const QString &text)
{
    // setText() replaces the whole text at once; only the Return is sent as a key event, and it is
    // what starts the check of the address.
    w.textInput->setFocus();
    w.textInput->setText(text);
    QTest::keyClick(w.textInput, Qt::Key_Return);
}

std::string fileText(const QString &path)
{
    // A file that is not there gives "<missing>" and not an empty text, so it can not pass for an
    // empty file in a comparison.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

class ExplorerActions : public testing::Test {
protected:
    ExplorerActions()
    {
        // These three folders and the file are the "4 items in /ftp/" that a status text below
        // expects; a test that adds three more entries counts 7.
        server.addFolder("/ftp/Specs");
        server.addFolder("/ftp/A");
        server.addFolder("/ftp/B");
        server.addFile("/ftp/f.txt", "plain file");
        base = QString::fromStdString(server.baseUrl());
    }

    // A window on /ftp/ with its listing shown.
    std::unique_ptr<MainWindow> window(const QString &lfolder = QString())
    {
        // A null lfolder stands for the fixture's temporary folder, while an empty but not null
        // string is passed on as it is. The check is an EXPECT because an ASSERT can not be used
        // in a function that returns a value.
        auto w = std::make_unique<MainWindow>(base, "/ftp/", lfolder.isNull() ? downloads.path() : lfolder);
        EXPECT_TRUE(idle(*w));
        return w;
    }

    // Where the cache below the per-user data folder `dataHome` keeps the
    // copies of the server's files in `folder`: by server, then path.
    QString cacheOf(const QString &dataHome, const QString &folder = "/ftp/") const
    {
        return dataHome + QStringLiteral("/Kestrune/veltranecache/127.0.0.1_%1").arg(server.port()) + folder;
    }

    // A test's own locals are destroyed before these members, so its window closes while the
    // server and the download folder still exist.
    testsupport::ListingServer server;
    QString base;
    QTemporaryDir downloads;
};

} // namespace

TEST(ListText, NamesQuotedAsAList)
{
    using veltraneMain::listText;
    // A name is put in single quotes; one that holds a single quote gets double quotes instead. A
    // name with both kinds goes back to single quotes, with the inner single quote escaped by a
    // backslash.
    EXPECT_EQ(listText({}), "[]");
    EXPECT_EQ(listText({"a.doc", "b.zip"}), "['a.doc', 'b.zip']");
    EXPECT_EQ(listText({"it's.doc", "x \"y\".doc"}), "[\"it's.doc\", 'x \"y\".doc']");
    EXPECT_EQ(listText({"a'b\"c.doc"}), "['a\\'b\"c.doc']");
}

TEST_F(ExplorerActions, ReturnSwitchesServerAndFoldersOnlyAfterTheCheck)
{
    testsupport::ListingServer other;
    other.addFolder("/ftp/Specs/Rel-18");
    other.addFile("/ftp/x.doc", "x");
    const QString otherBase = QString::fromStdString(other.baseUrl());
    const QString hostPort = otherBase.mid(QStringLiteral("http://").size());

    // The colour judges the text as typed: "#top" turns the first one red, although the address is
    // followed without it. The query of the second is accepted and leaves it green.
    struct Case {
        QString typed;
        QString checked;  // the URL named by the status text
        QString cpath;
        std::string shown;  // final status text
        std::string colour; // of the typed text, which the check does not see whole
    } const cases[] = {
        {otherBase + "/ftp/Specs?x=1#top", otherBase + "/ftp/Specs", "/ftp/Specs/", "1 items in /ftp/Specs/",
         "color: red;"},
        {hostPort + "/ftp?a=b", otherBase + "/ftp", "/ftp/", "2 items in /ftp/", "color: green;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto w = window();
        other.resetCounters();
        QSignalSpy statuses(w.get(), &veltraneWindow::sBarSignal);
        typeAddress(*w, c.typed);
        EXPECT_EQ(w->textInput->styleSheet().toStdString(), c.colour);
        EXPECT_EQ(status(*w), "Valid URL (" + c.checked.toStdString() + "): Checking connection ...");
        // Nothing changes before the check has answered.
        EXPECT_EQ(w->baseurl, base);
        EXPECT_EQ(w->cpath, "/ftp/");
        // The check asks for the folder as typed, "/ftp/Specs", while cpath gets a closing slash.
        // That is why the path requested and the path shown differ by one character.
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == c.shown; }));
        ASSERT_TRUE(idle(*w));
        EXPECT_EQ(w->baseurl, otherBase);
        EXPECT_EQ(w->cpath, c.cpath);
        EXPECT_EQ(w->textInput->text(), otherBase + c.cpath);
        // The check's listing is the one shown: the folder is asked for once.
        EXPECT_EQ(other.requestedPaths(), Strings{c.checked.mid(otherBase.size()).toStdString()});
        // The raw request targets are searched, since a query or fragment that slipped through
        // might not show in the decoded paths.
        for (const std::string &target : other.requestedTargets())
            EXPECT_EQ(target.find_first_of("?#"), std::string::npos) << target;
        const std::string folder = c.cpath.toStdString();
        // The retrieval texts appear in their usual order even though the listing came with the
        // check and no second request was made.
        EXPECT_EQ(texts(statuses),
                  (Strings{"Valid URL (" + c.checked.toStdString() + "): Checking connection ...",
                           "Retrieving " + otherBase.toStdString() + folder, "Retrieving " + folder + " is done",
                           c.shown}));

        // Home is still where the window started, on its own server.
        EXPECT_EQ(w->homebase, base);
        EXPECT_EQ(w->homepath, "/ftp/");
        // The counters start again here, so the one request below is the listing of the home
        // folder, fetched anew from the first server.
        server.resetCounters();
        // A press without a release is enough, because the icon labels act on the press.
        QTest::mousePress(w->labelFolderIcon, Qt::LeftButton);
        ASSERT_TRUE(idle(*w));
        EXPECT_EQ(w->baseurl, base);
        EXPECT_EQ(status(*w), "4 items in /ftp/");
        EXPECT_EQ(server.requestedPaths(), Strings{"/ftp/"});
    }
}

TEST_F(ExplorerActions, RejectedOrUnreachableAddressChangesNothing)
{
    // Nothing listens on this port, so the address passes the check of its form and fails only at
    // the connection.
    const int closedPort = testsupport::closedPort();
    const QString refused = QStringLiteral("http://127.0.0.1:%1/ftp/").arg(closedPort);

    auto w = window();
    // A copy of the rows, so the comparison at the end would notice any change to the table.
    const auto rowsBefore = w->tabledata;
    typeAddress(*w, refused);
    EXPECT_EQ(status(*w), "Valid URL (" + refused.toStdString() + "): Checking connection ...");
    // QProgressBar shows its busy animation while its minimum and maximum are both 0; the maximum
    // goes back to 100 when the check has ended.
    EXPECT_EQ(w->progressbar->maximum(), 0);  // busy
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).rfind("Valid URL", 0) != 0; }));
    // The status text and the progress bar are waited for one after the other, as the bar need not
    // have been reset when the text changes.
    ASSERT_TRUE(waitUntil([&] { return w->progressbar->maximum() == 100; }));
    EXPECT_FALSE(status(*w).empty());
    // Only the port is looked for, so the wording of the connection error is left open.
    EXPECT_NE(status(*w).find(std::to_string(closedPort)), std::string::npos) << status(*w);

    // The status names the address as it was split and joined again: "files.example" became the
    // scheme of the first one, and the empty text is left with nothing but the scheme put in
    // front.
    struct Case {
        QString typed;
        std::string shown;
    } const cases[] = {
        {"files.example:8080/ftp", "Not a valid URL (files.example://8080/ftp)"},
        {"myhost/ftp", "Not a valid URL (http://myhost/ftp)"},
        {"http://files.example/a b/", "Not a valid URL (http://files.example/a b/)"},
        {"", "Not a valid URL (http://)"},
    };
    server.resetCounters();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeAddress(*w, c.typed);
        EXPECT_EQ(w->textInput->styleSheet().toStdString(), "color: red;");
        EXPECT_EQ(status(*w), c.shown);
    }
    // The texts above were refused for their form alone, so the server the window is showing has
    // not been asked for anything.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(w->baseurl, base);
    EXPECT_EQ(w->cpath, "/ftp/");
    EXPECT_EQ(w->homepath, "/ftp/");
    EXPECT_EQ(w->tabledata, rowsBefore);
}

TEST_F(ExplorerActions, DoubleClickOnFilesDownloadsIntoTheCacheAndOpens)
{
    QTemporaryDir data;
    // The cache lies below the per-user data folder, so the variable is changed before the window
    // is made and put back at the end for the tests that follow.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString cache = cacheOf(data.path());

    server.addFile("/ftp/index.htm", "<html></html>");
    server.addFile("/ftp/report.doc", "doc bytes");
    server.addFile("/ftp/notes.txt", "some notes");
    server.addFile("/ftp/S2-1.zip", testzip::bytes({{"a.docx", "docx bytes"}}));
    server.addFile("/ftp/gone.doc", "x");
    // The file is listed but answered with 404, so its row can be clicked and the failure comes
    // only with the download.
    server.setStatus("/ftp/gone.doc", 404);
    DesktopRecorder desktop;
    auto w = window();

    // The cache grows from case to case, so the order matters. A web page is opened by its URL and
    // leaves no file. The archive holds a single document, which is opened from a folder named
    // like the archive without its ending.
    struct Case {
        QString name;
        std::string shown;    // last status text
        Strings opened;       // new calls of the desktop recorder
        QStringList cached;   // what the cache then holds
    } const cases[] = {
        {"index.htm", "Opened index.htm (web page)", {"url " + base.toStdString() + "/ftp/index.htm"}, {}},
        {"report.doc", "Opened report.doc (Word document)", {"path " + (cache + "report.doc").toStdString()},
         {"report.doc"}},
        {"notes.txt", "Opened notes.txt (text file)", {"path " + (cache + "notes.txt").toStdString()},
         {"notes.txt", "report.doc"}},
        {"S2-1.zip", "Opened a.docx (Word document)", {"path " + (cache + "S2-1/a.docx").toStdString()},
         {"S2-1", "S2-1.zip", "notes.txt", "report.doc"}},
        {"gone.doc", "Can not download: gone.doc\n  : ", {}, {"S2-1", "S2-1.zip", "notes.txt", "report.doc"}},
    };
    Strings expectedCalls;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Starts each case from 0, so the value checked at its end was set by this case.
        w->progressbar->setValue(0);
        testing::internal::CaptureStdout();
        doubleClick(*w, c.name);
        expectedCalls.insert(expectedCalls.end(), c.opened.begin(), c.opened.end());
        // The status text and the call to the desktop are waited for together, as either may come
        // first. rfind(text, 0) == 0 means that the status begins with the text, which leaves the
        // reason behind "gone.doc" open.
        EXPECT_TRUE(waitUntil([&] {
            return status(*w).rfind(c.shown, 0) == 0 && desktop.calls().size() == expectedCalls.size();
        })) << status(*w);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(desktop.calls(), expectedCalls);
        EXPECT_EQ(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), c.cached);
        // Reset once the file has opened; full after a failed download.
        EXPECT_EQ(w->progressbar->value(), c.name == "gone.doc" ? 100 : 0);
    }
    EXPECT_EQ(fileText(cache + "report.doc"), "doc bytes");
    EXPECT_EQ(fileText(cache + "S2-1/a.docx"), "docx bytes");

    // A cached file opens again without a request.
    server.resetCounters();
    // The listing has not changed since the download, so date and size of the row still agree with
    // the copy in the cache.
    doubleClick(*w, "report.doc");
    expectedCalls.push_back("path " + (cache + "report.doc").toStdString());
    EXPECT_TRUE(waitUntil([&] { return desktop.calls().size() == expectedCalls.size(); }));
    EXPECT_EQ(desktop.calls(), expectedCalls);
    EXPECT_EQ(server.fileRequestCount(), 0);
    qputenv("XDG_DATA_HOME", saved);
}

// Two meetings' reports of one name are two remote files: each opens a copy
// of its own. A copy opens again with no request while the reloaded listing
// shows the date and size it was fetched with; a document uploaded anew is
// fetched again and opens with its new text, an archive's extraction too.
TEST_F(ExplorerActions, EachRemoteFileOpensItsOwnCurrentCopy)
{
    QTemporaryDir data;
    testsupport::ScopedEnv env;
    env.set("XDG_DATA_HOME", data.path().toStdString());
    const std::string xiamen = "/ftp/TSGS2_160_Xiamen/Report/", fukuoka = "/ftp/TSGS2_159_Fukuoka/Report/";
    server.addFile(xiamen + "Draft_Report_v1.docx", "SA2#160 report", "2024/02/20 10:00");
    server.addFile(fukuoka + "Draft_Report_v1.docx", "SA2#159 report", "2023/11/17 10:00");
    server.addFile(fukuoka + "S2-1.zip", testzip::bytes({{"a.docx", "first"}}), "2023/11/17 10:00");
    DesktopRecorder desktop;
    auto w = window();
    // The steps build on each other. The third opens the Xiamen report again after the Fukuoka one
    // of the same name was fetched, and with 0 requests it still has to show its own text. An
    // upload changes both the text and the date, which makes the cached copy out of date.
    struct Step {
        std::string folder, name;
        std::function<void()> upload;  // what the server gets before the folder is listed again
        std::string opened;            // the text of what the desktop is asked to open
        int requests;                  // of the file
    } const steps[] = {
        {xiamen, "Draft_Report_v1.docx", {}, "SA2#160 report", 1},
        {fukuoka, "Draft_Report_v1.docx", {}, "SA2#159 report", 1},
        {xiamen, "Draft_Report_v1.docx", {}, "SA2#160 report", 0},
        {fukuoka, "Draft_Report_v1.docx",
         [&] { server.addFile(fukuoka + "Draft_Report_v1.docx", "SA2#159 report, revised", "2023/11/20 09:00"); },
         "SA2#159 report, revised", 1},
        {fukuoka, "S2-1.zip", {}, "first", 1},
        {fukuoka, "S2-1.zip",
         [&] { server.addFile(fukuoka + "S2-1.zip", testzip::bytes({{"a.docx", "second"}}), "2023/11/20 09:00"); },
         "second", 1},
        {fukuoka, "S2-1.zip", {}, "second", 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.folder + step.name);
        if (step.upload)
            step.upload();
        // The folder is listed again after the upload; with the old rows the cached copy would
        // still count as current.
        w->clickToFolder(QString::fromStdString(step.folder));
        ASSERT_TRUE(idle(*w));
        server.resetCounters();
        // The calls add up over the steps, so each step waits for one more than there were before
        // its double-click.
        const std::size_t before = desktop.calls().size();
        doubleClick(*w, QString::fromStdString(step.name));
        ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == before + 1; })) << status(*w);
        // A call is recorded as "path " and the file name; the first five characters are cut off
        // to get the path.
        const QString path = QString::fromStdString(desktop.calls().back().substr(5));
        EXPECT_TRUE(path.startsWith(cacheOf(data.path(), QString::fromStdString(step.folder))))
            << path.toStdString();
        EXPECT_EQ(fileText(path), step.opened);
        // Counts the requests for this file alone, so the listing of its folder does not disturb
        // the number.
        EXPECT_EQ(server.requestsOf(step.folder + step.name), step.requests);
    }
    // The new extraction took the old one's place, which is gone.
    const QString report = cacheOf(data.path(), QString::fromStdString(fukuoka));
    // The second archive was extracted under the same name "S2-1"; a leftover of the first or a
    // temporary folder would show up as a further entry.
    EXPECT_EQ(QDir(report).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Draft_Report_v1.docx", "S2-1", "S2-1.zip"}));
}

// In the download folder a file whose name is there from another folder
// arrives under a numbered name; downloaded again unchanged it already is
// downloaded, and changed on the server it replaces its own copy only.
TEST_F(ExplorerActions, SelectedFilesOfOneNameFromTwoFoldersKeepCopiesOfTheirOwn)
{
    // Both texts are nine bytes long, so their size could not tell the two copies apart.
    server.addFile("/ftp/A/Draft.docx", "A's draft", "2024/01/01 10:00");
    server.addFile("/ftp/B/Draft.docx", "B's draft", "2024/02/01 10:00");
    auto w = window();
    const QString into = downloads.path() + "/";
    // Each step works on what the earlier ones left behind. The second finds "Draft.docx" taken by
    // the file from /ftp/A/ and goes to "Draft (2).docx"; the third has to recognise that numbered
    // copy as its own and not make a third. The fourth changes only the first file.
    struct Step {
        QString folder;
        std::function<void()> upload;
        std::string said;  // among the status texts
        int requests;
        std::string first, second;  // Draft.docx and Draft (2).docx then
    } const steps[] = {
        {"/ftp/A/", {}, "Downloading: Draft.docx ", 1, "A's draft", "<missing>"},
        {"/ftp/B/", {}, "Downloading: Draft.docx as Draft (2).docx ", 1, "A's draft", "B's draft"},
        {"/ftp/B/", {}, "Draft (2).docx already is downloaded", 0, "A's draft", "B's draft"},
        {"/ftp/A/", [&] { server.addFile("/ftp/A/Draft.docx", "A's draft, revised", "2024/03/01 10:00"); },
         "Downloading: Draft.docx ", 1, "A's draft, revised", "B's draft"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.folder.toStdString() + " " + step.said);
        if (step.upload)
            step.upload();
        w->clickToFolder(step.folder);
        ASSERT_TRUE(idle(*w));
        server.resetCounters();
        select(*w, {"Draft.docx"});
        // Made after the folder was listed, so the collected texts belong to the download alone.
        QSignalSpy statuses(w.get(), &veltraneWindow::sBarSignal);
        testing::internal::CaptureStdout();
        QTest::mousePress(w->labelDownload, Qt::LeftButton);
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == "selected files download completed"; }))
            << status(*w);
        testing::internal::GetCapturedStdout();
        // The text looked for was shown in passing and the completion text has replaced it, so it
        // is searched for among all that were emitted. The blank at the end of the "Downloading"
        // texts is part of the comparison.
        const Strings said = texts(statuses);
        EXPECT_NE(std::find(said.begin(), said.end(), step.said), said.end()) << testing::PrintToString(said);
        EXPECT_EQ(server.fileRequestCount(), step.requests);
        EXPECT_EQ(fileText(into + "Draft.docx"), step.first);
        EXPECT_EQ(fileText(into + "Draft (2).docx"), step.second);
    }
    EXPECT_EQ(QDir(into).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Draft (2).docx", "Draft.docx"}));
}

TEST_F(ExplorerActions, SelectedFilesDownloadWithProgressInThirds)
{
    // Large enough for a transfer to report progress on its way and not only at its end.
    const std::string a(100000, 'a'), b(90000, 'b'), c(80000, 'c');
    server.addFile("/ftp/a.doc", a);
    server.addFile("/ftp/b.zip", b);
    server.addFile("/ftp/it's.pdf", c);
    auto w = window();
    // Picked in another order than the table shows them, to make sure that the order of selection
    // has no influence.
    select(*w, {"it's.pdf", "a.doc", "b.zip"});
    QSignalSpy progress(w.get(), &veltraneWindow::pBarSignal);
    QSignalSpy statuses(w.get(), &veltraneWindow::sBarSignal);
    testing::internal::CaptureStdout();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == "selected files download completed"; }));
    const std::string out = testing::internal::GetCapturedStdout();

    // Rows in table order, whatever the order of selection.
    EXPECT_NE(out.find("download files: ['a.doc', 'b.zip', \"it's.pdf\"]\n"), std::string::npos) << out;
    // The name with an apostrophe is listed in double quotes, as listText() does it, both here and
    // in the printed line.
    EXPECT_EQ(texts(statuses).front(), "Downloading ['a.doc', 'b.zip', \"it's.pdf\"]");
    EXPECT_EQ(fileText(downloads.path() + "/a.doc"), a);
    EXPECT_EQ(fileText(downloads.path() + "/b.zip"), b);
    EXPECT_EQ(fileText(downloads.path() + "/it's.pdf"), c);

    // Three files share the bar in whole numbers: 100 / 3 gives 33 each, so they end at 33, 66 and
    // 99, and 100 is not reached.
    std::vector<int> values;
    for (const auto &args : progress)
        values.push_back(args.at(0).toInt());
    ASSERT_FALSE(values.empty());
    // The values must not fall back when the next file begins, which they would if each file
    // counted from 0.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 99);
    EXPECT_EQ(w->progressbar->value(), 99);
    // Each file fills its own third: some value strictly inside each.
    for (const auto &range : std::vector<std::pair<int, int>>{{0, 33}, {33, 66}, {66, 99}}) {
        // A value strictly between the ends shows that the bar moves during a transfer; jumps from
        // 0 to 33 to 66 would fail here.
        const int low = range.first, high = range.second;
        EXPECT_TRUE(std::any_of(values.begin(), values.end(), [&](int v) { return v > low && v < high; }))
            << low << ".." << high;
    }
    for (int end : {33, 66, 99})
        EXPECT_NE(std::find(values.begin(), values.end(), end), values.end()) << end;
}

TEST_F(ExplorerActions, FoldersGoToMirrorsAtOffsetPositionsThenTheFilesDownload)
{
    LaunchRecorder launches(&server);
    auto w = window();
    // A fixed position makes the mirror positions predictable: each launch is 50 pixels further
    // right and down, so from 100, 80 the first goes to 150x130 and the second to 200x180.
    w->setGeometry(QRect(100, 80, 700, 500));
    select(*w, {"f.txt", "B", "A"});
    testing::internal::CaptureStdout();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    // The click returns at once: the later launches wait on a timer.
    EXPECT_EQ(launches.calls.size(), 1u);
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == "selected files download completed"; }));
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string head = self + " [--cmd] [mirror] [--baseurl] [" + base.toStdString() + "] [--rfp] ";
    const std::string lf = downloads.path().toStdString() + "/";
    EXPECT_EQ(launches.calls, (Strings{head + "[/ftp/A/] [--lfolder] [" + lf + "A] [--geo] [150x130]",
                                       head + "[/ftp/B/] [--lfolder] [" + lf + "B] [--geo] [200x180]"}));
    // No file had been requested at either launch, so the download of "f.txt" began after both
    // folders were on their way.
    EXPECT_EQ(launches.fileRequestsAtLaunch, (std::vector<int>{0, 0}));
    EXPECT_EQ(server.fileRequestCount(), 1);
    EXPECT_EQ(fileText(downloads.path() + "/f.txt"), "plain file");
    // Looks for a whole line up to its line break. A missing line gives npos, the largest value,
    // so the comparisons alone could pass without it; the last check rules that out for the final
    // line and with it for the two before.
    const auto at = [&](const std::string &line) { return out.find(line + "\n"); };
    EXPECT_LT(at("download folder: A"), at("download folder: B"));
    EXPECT_LT(at("download folder: B"), at("download files: ['f.txt']"));
    EXPECT_NE(at("download files: ['f.txt']"), std::string::npos) << out;
}

// A listing may name a folder ".."; its mirror would write beside the
// download folder, so it is refused and the other folders still go.
TEST_F(ExplorerActions, FolderNamesThatLeaveTheDownloadFolderAreNotMirrored)
{
    // The two rows are alike except for the name, so only the name can be the reason that one of
    // them is not launched.
    server.setPage("/odd/", "<table><tr><td></td><td>..</td><td>d</td><td></td></tr>"
                            "<tr><td></td><td>ok</td><td>d</td><td></td></tr></table>");
    LaunchRecorder launches;
    MainWindow w(base, "/odd/", downloads.path());
    ASSERT_TRUE(idle(w));
    select(w, {"..", "ok"});
    testing::internal::CaptureStdout();
    QTest::mousePress(w.labelDownload, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return launches.calls.size() == 1; }));
    testing::internal::GetCapturedStdout();
    // ".." has the first row of the page, and yet the first call recorded is the one for "ok".
    EXPECT_NE(launches.calls[0].find("[/odd/ok/] [--lfolder] [" + downloads.path().toStdString() + "/ok]"),
              std::string::npos) << launches.calls[0];
}

// The current folder goes to a folder of its own name below the download
// folder, as a selected folder does; the server's top, to one named after
// the server.
TEST_F(ExplorerActions, NoSelectionMirrorsTheCurrentFolder)
{
    LaunchRecorder launches;
    auto w = window();
    w->tableView->clearSelection();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    // The folder /ftp/ goes to "ftp" below the download folder. With no selection the position is
    // left empty, so "--geo" is followed by "[]".
    EXPECT_EQ(launches.calls, (Strings{self + " [--cmd] [mirror] [--baseurl] [" + base.toStdString()
                                       + "] [--rfp] [/ftp/] [--lfolder] [" + downloads.path().toStdString()
                                       + "/ftp] [--geo] []"}));
    w->clickToFolder("/");
    ASSERT_TRUE(idle(*w));
    w->tableView->clearSelection();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    ASSERT_EQ(launches.calls.size(), 2u);
    // The path "/" has no last part to take a name from, so the server's address is used, with an
    // underscore between host and port.
    EXPECT_NE(launches.calls[1].find("[--rfp] [/] [--lfolder] [" + downloads.path().toStdString() + "/127.0.0.1_"
                                     + std::to_string(server.port()) + "] "),
              std::string::npos)
        << launches.calls[1];
    launches.calls.clear();
    // Back to a folder with a name, since the messages checked from here on contain its path.
    w->clickToFolder("/ftp/");
    ASSERT_TRUE(idle(*w));
    w->tableView->clearSelection();

    // A process that cannot be started says so.
    launches.result = false;
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    EXPECT_EQ(status(*w), "Can not start the mirror process for " + base.toStdString() + "/ftp/");

    // Without a download folder nothing starts.
    launches.calls.clear();
    // Emptied directly in the window, which stands for a window that was given no download folder.
    // The calls were cleared before, because a failed start is recorded too.
    w->downloadfolder.clear();
    select(*w, {"A", "f.txt"});
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    EXPECT_TRUE(launches.calls.empty());
    EXPECT_EQ(status(*w).rfind("No download folder", 0), 0u) << status(*w);
    EXPECT_EQ(server.fileRequestCount(), 0);

    // A folder that could not go to a mirror is named again after the files.
    w->downloadfolder = downloads.path() + "/";
    // The folder "A" and the file are still selected and the launcher still reports failure. The
    // file arrives all the same, and its completion text would hide the failed start if that were
    // not added behind it.
    testing::internal::CaptureStdout();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).rfind("selected files", 0) == 0; }));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status(*w), "selected files download completed; Can not start the mirror process for "
                              + base.toStdString() + "/ftp/A/");
}

#ifndef _WIN32
// The real launcher starts the built executable in mirror mode; without a
// local folder it prints its "Parse:" line and ends at once.
TEST(MirrorProcess, RealDetachedStartEchoesItsCommandLine)
{
    const char *exe = std::getenv("KESTRUNE_EXE");
    if (!exe)
        GTEST_SKIP() << "KESTRUNE_EXE is not set";
    QTemporaryDir tmp;
    const QString outPath = tmp.path() + "/out.txt";

    // The child inherits standard output: point it at a file for the start.
    std::fflush(stdout);
    // Keeps the real output open under a second descriptor, so it can be put back. The flush
    // before it keeps text that was still buffered out of the file.
    const int saved = dup(STDOUT_FILENO);
    const int fd = ::open(outPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, STDOUT_FILENO);
    // The empty third argument is the local folder; without it the started process has nothing to
    // do and ends after its two lines.
    const bool started = task::launch_program(
        exe, task::mirrorArguments("http://127.0.0.1:9", "/ftp/A b/", "", std::string("150x130")));
    // Put back right after the start, before a check can print or leave the test. The child has
    // its own copy of the descriptor and goes on writing to the file.
    dup2(saved, STDOUT_FILENO);
    ::close(fd);
    ::close(saved);
    ASSERT_TRUE(started);

    const std::string parse = "Parse: cmd = mirror, baseurl = http://127.0.0.1:9, rfp = /ftp/A b/, lfolder = , "
                              "geo = 150x130\n";
    const std::string refusal = "Error: --baseurl, --rfp, --lfolder must be present\n";
    // The refusal is the later of the two lines, so once it is in the file the "Parse:" line is
    // there as well.
    EXPECT_TRUE(waitUntil([&] { return fileText(outPath).find(refusal) != std::string::npos; }));
    const std::string out = fileText(outPath);
    EXPECT_EQ(out.rfind(parse, 0), 0u) << out;
}
#endif

TEST_F(ExplorerActions, DownloadFolderIconShowsOrChoosesTheFolder)
{
    DesktopRecorder desktop;
    auto w = window();
    // The folder before any choice: the left button has to open it, and the chooser has to start
    // from it.
    const QString start = w->downloadfolder;
    QTest::mousePress(w->labelFolderOpen, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !desktop.calls().empty(); }));
    EXPECT_EQ(desktop.calls(), Strings{"path " + start.toStdString()});

    QTemporaryDir chosen;
    QStringList asked;
    QString answer = chosen.path();
    // The chooser is replaced by a function that notes what it was asked and returns the answer.
    // The answer is captured by reference, so the test can change it later without setting a new
    // function.
    w->folderChooser = [&](QWidget *parent, const QString &title, const QString &from) {
        asked << (parent == w.get() ? "window" : "other") << title << from;
        return answer;
    };
    QSignalSpy statuses(w.get(), &veltraneWindow::sBarSignal);
    QTest::mousePress(w->labelFolderOpen, Qt::RightButton);
    EXPECT_EQ(asked, (QStringList{"window", "Select Folder", start}));
    // The chosen path comes without a closing slash and is kept with one, as file names are
    // appended to it directly.
    EXPECT_EQ(w->downloadfolder, chosen.path() + "/");
    EXPECT_EQ(texts(statuses), (Strings{"Select a folder for storing files to be downloaded",
                                        "Download Folder: " + (chosen.path() + "/").toStdString()}));

    // Cancelled: the folder stays.
    answer.clear();
    // An empty answer stands for a cancelled dialog; the status then shows the folder that stays
    // in force.
    QTest::mousePress(w->labelFolderOpen, Qt::RightButton);
    EXPECT_EQ(w->downloadfolder, chosen.path() + "/");
    EXPECT_EQ(status(*w), "Download Folder: " + (chosen.path() + "/").toStdString());

    // The desktop's own chooser, closed by the user.
    w->folderChooser = nullptr;
    QString title;
    // The modal dialog runs its own event loop, so the press below does not return until it is
    // closed. The timer runs within that loop and closes it from there.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The timer may fire before the dialog is up; there is no active modal widget then, and
        // the next tick tries again.
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    closer.start(20);
    QTest::mousePress(w->labelFolderOpen, Qt::RightButton);
    closer.stop();
    EXPECT_EQ(title, "Select Folder");
    EXPECT_EQ(w->downloadfolder, chosen.path() + "/");
    EXPECT_EQ(status(*w), "Download Folder: " + (chosen.path() + "/").toStdString());

    // No download folder: it says so instead of opening anything.
    w->downloadfolder.clear();
    QTest::mousePress(w->labelFolderOpen, Qt::LeftButton);
    // Still the single call from the beginning, so neither the chooser nor the missing folder has
    // opened anything.
    EXPECT_EQ(desktop.calls().size(), 1u);
    EXPECT_EQ(status(*w).rfind("No download folder", 0), 0u);
}

// A window closed while its download runs: the download finishes on disk and
// its late status texts go nowhere.
TEST_F(ExplorerActions, ClosingTheWindowDuringADownloadLeavesNothingPartial)
{
    const std::string big(640 * 1024, 'q');
    server.addFile("/ftp/big.pdf", big);
    auto w = window();
    // Slowed down only after the window has its listing, so the delay falls on the download: 640
    // KB in chunks with 20 ms each keep it running while the window closes.
    server.setChunkDelayMs(20);
    select(*w, {"big.pdf"});
    testing::internal::CaptureStdout();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).rfind("Downloading: big.pdf", 0) == 0; }));
    // Closing cancels the transfer and waits for it to remove its temporary
    // file: nothing partial is left behind, under any name.
    w.reset();
    // The folder was empty before, so any entry at all, complete or not, counts as a failure.
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << QDir(downloads.path()).entryList().join(QLatin1Char(' ')).toStdString();
    // The capture ends only after the window is gone, since the download can print until then.
    testing::internal::GetCapturedStdout();
}

// Each file is tried; the end names those that did not arrive, in place of
// the completion text, and leaves nothing partial of them.
TEST_F(ExplorerActions, PartlyFailedDownloadNamesTheFilesThatFailed)
{
    // The two failures differ in kind: "b.doc" is answered with 404, "c.pdf" breaks off within its
    // body. "d.pdf" comes after both and still has to arrive.
    server.addFile("/ftp/a.doc", "aaa");
    server.addFile("/ftp/b.doc", "b");
    server.setStatus("/ftp/b.doc", 404);
    server.addFile("/ftp/c.pdf", std::string(100000, 'c'));
    server.setTruncated("/ftp/c.pdf", 5000);
    server.addFile("/ftp/d.pdf", "ddd");
    auto w = window();
    select(*w, {"a.doc", "b.doc", "c.pdf", "d.pdf"});
    testing::internal::CaptureStdout();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).find("files failed") != std::string::npos; }))
        << status(*w);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status(*w), "2 of 4 files failed: b.doc, c.pdf");
    // The broken transfer of "c.pdf" had already delivered some bytes, so the list of files shows
    // that they were removed again.
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"a.doc", "d.pdf"}));
    EXPECT_EQ(fileText(downloads.path() + "/d.pdf"), "ddd");
}

// A page sent in a file's place (a proxy's, a sign-in page) lies far from
// the size its row shows: it is neither kept nor opened, and the status
// names both sizes.
TEST_F(ExplorerActions, ABodyItsRowContradictsIsNeitherKeptNorOpened)
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString cache = cacheOf(data.path());
    server.addFile("/ftp/spec.doc", "<html><body><h1>Sign in</h1><form>user, password</form></body></html>");
    // The page has 69 bytes, which show as 0 KB, while its row claims 1,9 KB. "fine.doc" has a row
    // that agrees with its bytes.
    server.setListingSizeOverride("/ftp/spec.doc", "1,9 KB");
    server.addFile("/ftp/fine.doc", std::string(2000, 'f'));
    DesktopRecorder desktop;
    auto w = window();

    testing::internal::CaptureStdout();
    doubleClick(*w, "spec.doc");
    EXPECT_TRUE(waitUntil([&] { return status(*w).rfind("Can not download: spec.doc\n  : ", 0) == 0; }))
        << status(*w);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(status(*w).find("size 0 KB does not match the listing's 1,9 KB"), std::string::npos) << status(*w);
    EXPECT_TRUE(desktop.calls().empty());
    EXPECT_FALSE(QFile::exists(cache + "spec.doc"));

    // The same check has to hold for the download of selected files, where the good file still
    // arrives beside the refused one.
    select(*w, {"fine.doc", "spec.doc"});
    testing::internal::CaptureStdout();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).find("files failed") != std::string::npos; }))
        << status(*w);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status(*w), "1 of 2 files failed: spec.doc");
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList{"fine.doc"});
    qputenv("XDG_DATA_HOME", saved);
}

// A cached archive that does not open as one would fail from the cache for
// ever: it is removed, and the next double-click fetches it again.
TEST_F(ExplorerActions, DamagedCachedArchiveIsRemovedAndFetchedAgain)
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString cache = cacheOf(data.path());
    // A long run of one letter compresses to few bytes; the text behind it gives the data an end
    // of its own.
    const std::string good = testzip::bytes({{"a.doc", std::string(5000, 'x') + "tail"}});
    std::string flipped = good;
    // The first "a.doc" is the name in the entry's header; 5 steps over the name and 10 more lead
    // into the data behind it. The archive's directory stays intact, so the damage shows only when
    // the entry is unpacked. The other case is no archive at all.
    flipped[flipped.find("a.doc") + 5 + 10] ^= 0x55;  // inside the compressed data
    struct Case {
        QString name;
        std::string bytes;
    } const cases[] = {
        {"S2-1.zip", "<html><body>Service unavailable</body></html>"},
        {"S2-2.zip", flipped},
    };
    for (const Case &c : cases)
        server.addFile("/ftp/" + c.name.toStdString(), c.bytes);
    DesktopRecorder desktop;
    auto w = window();
    Strings opened;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The extraction folder has the archive's name without the four characters of ".zip".
        const QString folder = c.name.chopped(4);
        doubleClick(*w, c.name);
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] {
            const QString shown = QString::fromStdString(status(*w));
            return shown.contains(cache + c.name) && shown.endsWith("(removed from the cache)");
        })) << status(*w);
        // Both have to go: a remaining archive would be used again without a request, and a
        // remaining folder could pass for a finished extraction.
        EXPECT_FALSE(QFileInfo::exists(cache + c.name));
        EXPECT_FALSE(QFileInfo::exists(cache + folder));

        // The server's copy is mended; the reloaded row shows its size.
        server.addFile("/ftp/" + c.name.toStdString(), good);
        w->labelRefreshLeftClicked();
        ASSERT_TRUE(idle(*w));
        server.resetCounters();
        doubleClick(*w, c.name);
        // The list grows over both cases, and comparing it whole also shows that the damaged
        // archives opened nothing.
        opened.push_back("path " + (cache + folder + "/a.doc").toStdString());
        ASSERT_TRUE(waitUntil([&] { return desktop.calls() == opened; })) << status(*w);
        // One request means that the archive came from the server and not from the cache.
        EXPECT_EQ(server.fileRequestCount(), 1);
    }
    qputenv("XDG_DATA_HOME", saved);
}

TEST_F(ExplorerActions, AddressesWithBlanksOrEscapesReachTheirFolder)
{
    server.addFile("/ftp/Meeting A/x.doc", "x");
    server.addFile("/ftp/100%/y.doc", "y");
    auto w = window();
    // Typed text is decoded once and encoded once for the request: "Meeting%20A" is kept as
    // "Meeting A" and sent as "Meeting%20A". Blanks around the whole address are dropped, those
    // within it count.
    struct Case {
        QString typed;
        std::string path;    // as the window keeps it
        std::string target;  // as the request sends it
    } const cases[] = {
        {base + "/ftp/Meeting A/", "/ftp/Meeting A/", "/ftp/Meeting%20A/"},
        {base + "/ftp/Meeting%20A/", "/ftp/Meeting A/", "/ftp/Meeting%20A/"},
        {"  " + base + "/ftp/Meeting%20A/ ", "/ftp/Meeting A/", "/ftp/Meeting%20A/"},
        {base + "/ftp/100%25/", "/ftp/100%/", "/ftp/100%25/"},
        {base + "/ftp/100%/", "/ftp/100%/", "/ftp/100%25/"},  // "%/" is no escape
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Goes back to /ftp/ first, because some cases end in the same folder as the one before
        // and the status waited for would already be on show.
        w->clickToFolder("/ftp/");
        ASSERT_TRUE(idle(*w));
        server.resetCounters();
        typeAddress(*w, c.typed);
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == "1 items in " + c.path; })) << status(*w);
        ASSERT_TRUE(idle(*w));
        EXPECT_EQ(w->cpath.toStdString(), c.path);
        EXPECT_EQ(w->textInput->styleSheet(), "color: green;");
        for (const std::string &target : server.requestedTargets())
            EXPECT_EQ(target, c.target);
    }
}

// Names that begin or end with blanks, as their links give them: each
// folder opens and each file arrives in the cache under its own name.
TEST_F(ExplorerActions, NamesWithBlanksAroundThemOpen)
{
    QTemporaryDir data;
    testsupport::ScopedEnv env;
    env.set("XDG_DATA_HOME", data.path().toStdString());
    const QString cache = cacheOf(data.path(), "/ftp/blanks/");
    server.addFile("/ftp/blanks/ lead", "lead bytes");
    server.addFile("/ftp/blanks/trail ", "trail bytes");
    // Here both the folder and the file in it have blanks at their edges, so the blanks have to
    // survive in the middle of a path too.
    server.addFile("/ftp/blanks/ both / lead.doc", "inner bytes");
    DesktopRecorder desktop;
    auto w = window();
    w->clickToFolder("/ftp/blanks/");
    ASSERT_TRUE(idle(*w));
    EXPECT_EQ(status(*w), "3 items in /ftp/blanks/");

    for (const QString name : {" lead", "trail "}) {
        SCOPED_TRACE(name.toStdString());
        doubleClick(*w, name);
        // Names without an extension are of no known kind: their folder is shown.
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] {
            return status(*w).rfind(name.toStdString() + " was not opened: its kind is unknown", 0) == 0;
        })) << status(*w);
        EXPECT_EQ(server.requestedPaths().back(), "/ftp/blanks/" + name.toStdString());
        // The content follows from the name without its blanks: " lead" holds "lead bytes".
        EXPECT_EQ(fileText(cache + name), name.trimmed().toStdString() + " bytes");
    }

    doubleClick(*w, " both ");
    ASSERT_TRUE(idle(*w));
    EXPECT_EQ(w->cpath, "/ftp/blanks/ both /");
    // The blanks at both ends of the folder's name are sent as "%20" and not trimmed.
    EXPECT_EQ(server.requestedTargets().back(), "/ftp/blanks/%20both%20/");
    EXPECT_EQ(status(*w), "1 items in /ftp/blanks/ both /");
    doubleClick(*w, " lead.doc");
    // The third call: the two files of unknown kind each had their folder shown before.
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 3; })) << status(*w);
    EXPECT_EQ(desktop.calls().back(), "path " + (cache + " both / lead.doc").toStdString());
    EXPECT_EQ(fileText(cache + " both / lead.doc"), "inner bytes");
}

// Nothing could be opened (no xdg-open, no program for the type): the
// status line says so.
TEST_F(ExplorerActions, AnOpenThatCannotStartIsShown)
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    server.addFile("/ftp/report.doc", "doc bytes");
    server.addFile("/ftp/index.htm", "<html></html>");
    DesktopRecorder desktop;
    // With this text set, the recorder reports each opening as failed, and the text becomes the
    // reason in the status line.
    desktop.failure = "xdg-open could not be started: No such file or directory";
    auto w = window();
    // Three ways to the desktop: a downloaded file, a web page and the download folder. The
    // message names the file by its name alone, but the page by its full URL and the folder by its
    // full path.
    struct Case {
        std::function<void()> act;
        std::string shown;
    } const cases[] = {
        {[&] { doubleClick(*w, "report.doc"); }, "Can not open report.doc: " + desktop.failure},
        {[&] { doubleClick(*w, "index.htm"); },
         "Can not open " + base.toStdString() + "/ftp/index.htm: " + desktop.failure},
        {[&] { QTest::mousePress(w->labelFolderOpen, Qt::LeftButton); },
         "Can not open " + w->downloadfolder.toStdString() + ": " + desktop.failure},
    };
    for (const Case &c : cases) {
        c.act();
        EXPECT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == c.shown; })) << status(*w);
    }
    // A failed attempt is recorded too, so each of the three actions did reach the desktop, and
    // only once.
    EXPECT_EQ(desktop.calls().size(), 3u);
    qputenv("XDG_DATA_HOME", saved);
}

// Whatever the address field shows after a double-click into a folder,
// Return on it goes to that same folder, with the same request.
TEST_F(ExplorerActions, TheAddressShownLeadsBackToItsFolder)
{
    // "#", "?" and "%" have a meaning of their own in an address, so unescaped they would cut the
    // path short or decode to another name.
    struct Case {
        QString name;
        QString shown;  // of the name, in the field
    } const cases[] = {
        {"Meeting A", "Meeting%20A"},
        {"hash#tag", "hash%23tag"},
        {"100%", "100%25"},
        {"a%20b literal", "a%2520b%20literal"},
        {"why?", "why%3F"},
        {"Rel-18+ (draft)", "Rel-18+%20(draft)"},
        {QString::fromUtf8("r\xC3\xA9sum\xC3\xA9 \xE4\xBC\x9A\xE8\xAE\xAE"),
         QString::fromUtf8("r\xC3\xA9sum\xC3\xA9%20\xE4\xBC\x9A\xE8\xAE\xAE")},
        {QString::fromUtf8("5 \xE2\x82\xAC"), "5%20%E2%82%AC"},
        {"trailing..", "trailing.."},
    };
    // Each folder gets a single file, which makes "1 items in " and the path the status of each
    // case.
    for (const Case &c : cases)
        server.addFile("/ftp/" + c.name.toStdString() + "/x.doc", "x");
    auto w = window();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::string path = "/ftp/" + c.name.toStdString() + "/";
        w->clickToFolder("/ftp/");
        ASSERT_TRUE(idle(*w));
        server.resetCounters();
        doubleClick(*w, c.name);
        ASSERT_TRUE(idle(*w));
        ASSERT_EQ(status(*w), "1 items in " + path);
        EXPECT_EQ(w->textInput->text(), base + "/ftp/" + c.shown + "/");
        EXPECT_EQ(w->textInput->styleSheet(), "color: green;");
        // The raw target sent by the double-click is the measure for the typed address: the same
        // folder has to be asked for in the same spelling.
        const Strings byDoubleClick = server.requestedTargets();
        ASSERT_EQ(byDoubleClick.size(), 1u);

        server.resetCounters();
        typeAddress(*w, w->textInput->text());
        // The same text was on show before Return, but Return replaces it at once with "Valid URL
        // ...", so this waits for the new listing.
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == "1 items in " + path; })) << status(*w);
        ASSERT_TRUE(idle(*w));
        EXPECT_EQ(w->cpath.toStdString(), path);
        EXPECT_EQ(server.requestedTargets(), byDoubleClick);
        EXPECT_EQ(w->textInput->text(), base + "/ftp/" + c.shown + "/");
    }
}

// Rows that a filter hides are no part of the download, whether they were
// selected before the filter was typed or a select-all came after it.
TEST_F(ExplorerActions, OnlyTheRowsShownAndSelectedGoToTheDownload)
{
    server.addFolder("/ftp/Meeting 1");
    server.addFolder("/ftp/Meeting 2");
    server.addFile("/ftp/notes.doc", "n");
    // The two orders of the same actions: select all and then filter, or filter and then select
    // all. Both have to leave the same two rows selected.
    const std::function<void(MainWindow &)> orders[] = {
        [](MainWindow &w) {
            w.tableView->setFocus();
            QTest::keyClick(w.tableView, Qt::Key_A, Qt::ControlModifier);
            // The fixture's four entries and the three added above; all are selected before the
            // filter hides five of them.
            EXPECT_EQ(w.tableView->selectionModel()->selectedRows().size(), 7);
            QTest::keyClicks(w.filterInput, "meeting");
        },
        [](MainWindow &w) {
            QTest::keyClicks(w.filterInput, "meeting");
            w.tableView->setFocus();
            QTest::keyClick(w.tableView, Qt::Key_A, Qt::ControlModifier);
        },
    };
    for (const auto &selectAndFilter : orders) {
        LaunchRecorder launches;
        auto w = window();
        // Focus and key presses take effect only in an active window.
        guitest::activate(*w);
        selectAndFilter(*w);
        EXPECT_EQ(status(*w), "2 of 7 items");
        QStringList selected;
        for (const QModelIndex &index : w->tableView->selectionModel()->selectedRows())
            selected << index.data().toString();
        // selectedRows() promises no order, so the names are sorted before they are compared.
        selected.sort();
        EXPECT_EQ(selected, (QStringList{"Meeting 1", "Meeting 2"}));
        testing::internal::CaptureStdout();
        QTest::mousePress(w->labelDownload, Qt::LeftButton);
        // Waits for at least two launches and then asks for exactly two, so one too many fails
        // with a clear message instead of a timeout.
        ASSERT_TRUE(waitUntil([&] { return launches.calls.size() >= 2; }));
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(launches.calls.size(), 2u);
        EXPECT_NE(launches.calls[0].find("[/ftp/Meeting 1/]"), std::string::npos) << launches.calls[0];
        EXPECT_NE(launches.calls[1].find("[/ftp/Meeting 2/]"), std::string::npos) << launches.calls[1];
    }
}

// A cascade that would leave the screen goes round within its available
// area; the steps of 50 pixels stay where the windows fit.
TEST_F(ExplorerActions, MirrorWindowsStayOnTheScreen)
{
    LaunchRecorder launches;
    auto w = window();
    const QRect area = w->screen()->availableGeometry();
    // The size of a mirror with its frame: the frame's share is measured on this window as the
    // difference between its outer and inner size.
    const QSize mirror = cascade::MIRROR_WINDOW + (w->frameGeometry().size() - w->geometry().size());
    // Two windows fit to the right of the first mirror, not three.
    const QPoint origin(area.right() - mirror.width() - 120, area.top() + 10);
    // The steps of 50 start from this corner, 120 pixels and a mirror's width left of the screen's
    // right edge. The first mirror then ends 71 pixels before the edge and the second 21 before
    // it, while the third would end 29 past it.
    w->setGeometry(QRect(origin, QSize(300, 200)));
    // A window manager may place a window elsewhere; the positions below are reckoned from this
    // corner, so the test stops here if it was moved.
    ASSERT_EQ(w->geometry().topLeft(), origin);
    select(*w, {"A", "B", "Specs"});
    testing::internal::CaptureStdout();
    QTest::mousePress(w->labelDownload, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return launches.calls.size() == 3; }));
    testing::internal::GetCapturedStdout();

    std::vector<QPoint> at;
    for (const std::string &call : launches.calls) {
        // "[--geo] [" has nine characters, and behind it stands the position, such as "150x130]".
        // The bracket is removed and the rest split at the "x".
        const auto geo = call.rfind("[--geo] [");
        ASSERT_NE(geo, std::string::npos) << call;
        const QStringList xy = QString::fromStdString(call.substr(geo + 9)).remove(']').split('x');
        ASSERT_EQ(xy.size(), 2) << call;
        at.push_back(QPoint(xy[0].toInt(), xy[1].toInt()));
        // The whole frame has to lie within the available area, not only its top left corner.
        EXPECT_TRUE(area.contains(QRect(at.back(), mirror))) << call;
    }
    EXPECT_EQ(at[0], origin + QPoint(50, 50));
    EXPECT_EQ(at[1], origin + QPoint(100, 100));
    EXPECT_LT(at[2].x(), origin.x());  // round to the left edge
    // Only the horizontal position goes round; the vertical one keeps the third step, 3 x 50.
    EXPECT_EQ(at[2].y(), origin.y() + 150);
}
