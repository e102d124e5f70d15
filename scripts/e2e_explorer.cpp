// The explorer walked through end to end, as a user drives it, with a check
// after every step: the real executable on the X display of DISPLAY
// (scripts/e2e_walk.sh runs it under xvfb-run) against a local listing
// server with latency, driven with xdotool (real pointer and key events).
// What the window shows in its status line comes back on the program's
// standard output (KESTRUNE_ECHO_STATUS); the server's request log tells
// what the program fetched. Should a step open anything on the desktop, it
// goes to whatever `xdg-open` PATH finds (the script puts a stand-in there).
// Screenshots at 100 % and 200 % and the programs' output go to OUTDIR.
//   e2e_explorer <kestrune> <outdir> <workdir>
#include "listingserver.h"
#include "workbookwriter.h"
#include "zipwriter.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// After Qt and the standard library: the X11 headers define names that
// clash with theirs.
#include "xdrive.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace xdrive;

namespace {

const std::string AREA = "/tsg_sa/WG2_Arch/";
const std::string MEETING_NAME = "TSGS2_165_Hyderabad_2024-10";
const std::string MEETING = AREA + MEETING_NAME + "/";
const std::string DOCS = MEETING + "Docs/";
const std::string DATE = "2024/10/18 09:12";
const std::string REPORT = "Draft_Report_v1.docx";
const std::string OLDER_REPORTS = AREA + "TSGS2_164_Maastricht_2024-08/Report/";
// A Docs folder whose meeting's list of documents, in the meeting's folder,
// is a ZIP bomb.
const std::string OLDER_MEETING = AREA + "TSGS2_164_Maastricht_2024-08/";
const std::string OLDER_DOCS = OLDER_MEETING + "Docs/";
const std::string LIST = "TDoc_List_Meeting_SA2#165.xlsx";
const std::string OLDER_LIST = "TDoc_List_Meeting_SA2#164.xlsx";
// Generous: a sanitized build is several times slower than a normal one.
constexpr auto STATUS_WAIT = 20s;

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the server holds, as the explorer lists it: the working group's
// folder (three older meetings, the meeting, a page) and the meeting.
struct Tree {
    std::map<std::string, std::string> files;  // path below /ftp -> bytes
    int areaItems = 0;
    int meetingItems = 0;
    int docsItems = 0;
};

Tree serve(testsupport::ListingServer &s)
{
    Tree t;
    for (const char *m : {"TSGS2_162_Fukuoka_2024-05", "TSGS2_163_Jeju_2024-05", "TSGS2_164_Maastricht_2024-08"}) {
        s.addFolder("/ftp" + AREA + m, "2024/08/30 16:20");
        ++t.areaItems;
    }
    s.addFolder("/ftp" + MEETING, "2024/10/21 07:45");
    ++t.areaItems;
    s.addFile("/ftp" + AREA + "Meeting_calendar.htm", "<html><body>SA2 meetings</body></html>", "2024/09/02 10:00");
    ++t.areaItems;
    for (const char *f : {"Agenda", "Docs", "Inbox", "Invitation", "Report", "Tdoc_List"}) {
        s.addFolder("/ftp" + MEETING + f, DATE);
        ++t.meetingItems;
    }
    for (int i = 0; i < 8; ++i) {
        const std::string id = "S2-24090" + std::to_string(10 + i);
        const std::string bytes =
            testzip::bytes({{id + " CR 23.501 Rel-19.docx", std::string(20000 + i * 1500, char('a' + i))}});
        s.addFile("/ftp" + DOCS + id + ".zip", bytes, "2024/10/1" + std::to_string(4 + i % 5) + " 1"
                                                          + std::to_string(i) + ":0" + std::to_string(i));
        t.files[DOCS + id + ".zip"] = bytes;
        ++t.docsItems;
    }
    // The meeting's list of its documents, as a spreadsheet writer made it
    // (tests/xlsx/fixtures/make_fixtures.py).
    s.addFile("/ftp" + DOCS + LIST, readFile(XLSX_FIXTURES "/walk_tdoclist.xlsx"), "2024/10/18 23:58");
    ++t.docsItems;
    for (int i = 0; i < 3; ++i)
        s.addFile("/ftp" + OLDER_DOCS + "S2-240800" + std::to_string(i) + ".zip",
                  testzip::bytes({{"S2-240800" + std::to_string(i) + ".docx", "d"}}), "2024/08/20 10:00");
    s.addGeneratedFile("/ftp" + MEETING + "Inbox/Agenda_with_Tdocs_Day5.docx", 88000, DATE);
    // Two meetings' reports of one name.
    s.addFile("/ftp" + MEETING + "Report/" + REPORT, "SA2#165 draft report", "2024/10/25 17:00");
    s.addFile("/ftp" + OLDER_REPORTS + REPORT, "SA2#164 draft report", "2024/08/30 16:20");
    return t;
}

std::string itemsIn(int n, const std::string &path)
{
    return "^status: " + std::to_string(n) + " items in " + literal(path) + "$";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: e2e_explorer <kestrune> <outdir> <workdir>" << std::endl;
        return 2;
    }
    const QString exe = QString::fromLocal8Bit(argv[1]);
    const std::string outdir = argv[2], work = argv[3];
    const std::string downloads = work + "/downloads/";
    const std::string dataHome = QProcessEnvironment::systemEnvironment()
                                     .value(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(work + "/data"))
                                     .toStdString();
    const std::string settingsFile = dataHome + "/Kestrune/veltrane.ini";
    fs::create_directories(downloads);

    testsupport::ListingServer server;
    const Tree tree = serve(server);
    testxlsx::writeBombWorkbook(work + "/bomb.xlsx", 1LL << 30);
    server.addFile("/ftp" + OLDER_MEETING + OLDER_LIST, readFile(work + "/bomb.xlsx"), "2024/08/30 16:20");
    server.setLatencyMs(40);
    server.setChunkDelayMs(10);
    const std::string base = server.baseUrl() + "/ftp";
    const auto listings = [&](const std::string &path) { return server.requestsOf("/ftp" + path); };

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRUNE_ECHO_STATUS"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    const QStringList args{QStringLiteral("--cmd"),     QStringLiteral("veltrane"),
                           QStringLiteral("--baseurl"), QString::fromStdString(base),
                           QStringLiteral("--rfp"),     QString::fromStdString(AREA),
                           QStringLiteral("--lfolder"), QString::fromStdString(downloads)};

    Followed explorer("the explorer", outdir + "/explorer.log");
    Walk walk("explorer", outdir);
    walk.watch(explorer);
    Window w = 0;
    // What a step clicks, where the explorer says it is now: a row by the
    // name it shows, a column title by its text, "address", "icon download".
    const auto place = [&](Followed &p, const std::string &what, std::size_t from) { return p.placeOf(what, from); };
    const auto row = [&](const std::string &name, std::size_t from) { return place(explorer, "row " + name, from); };

    // Waits for a status line from `from` on; its text without the prefix.
    const auto status = [&](Followed &p, const std::string &pattern, std::size_t from) {
        const auto line = p.waitLine(std::regex(pattern), from, STATUS_WAIT);
        check(bool(line), "no status line matching /" + pattern + "/; the last one: \"" + p.lastStatus() + "\"");
        return line->substr(line->find(": ") + 2);
    };
    const auto count = [](int n) { return std::to_string(n); };

    bool ok = walk.step("start", [&] {
        explorer.start(exe, args, env);
        check(waitUntil([&] { auto v = windowsTitled("Veltrane"); return !v.empty() && (w = v.front()); }, 30s),
              "no window titled Veltrane");
        const std::string shown = status(explorer, itemsIn(tree.areaItems, AREA), 0);
        check(listings(AREA) == 1, "the working group's folder was listed " + count(listings(AREA)) + " times");
        return "\"" + shown + "\"";
    });

    ok = ok && walk.step("double-click into a folder", [&] {
        const std::size_t m = explorer.mark();
        const int before = listings(MEETING);
        clickOn(row(MEETING_NAME, 0), 2);
        const std::string shown = status(explorer, itemsIn(tree.meetingItems, MEETING), m);
        check(listings(MEETING) == before + 1, "the meeting's folder was not listed once");
        return "\"" + shown + "\"";
    });

    // Back right after entering a folder: it once freed the history entry
    // that it went on reading.
    ok = ok && walk.step("back (Alt+Left)", [&] {
        const std::size_t m = explorer.mark();
        const int before = listings(AREA);
        pressKeys(w, {QStringLiteral("alt+Left")});
        walk.checkWatched();
        const std::string shown = status(explorer, itemsIn(tree.areaItems, AREA), m);
        // There is no cache: the folder is listed again.
        check(listings(AREA) == before + 1,
              "the folder gone back to was listed " + count(listings(AREA) - before) + " times, not once");
        return "\"" + shown + "\", listed again";
    });

    ok = ok && walk.step("forward (Alt+Right)", [&] {
        const std::size_t m = explorer.mark();
        const int before = listings(MEETING);
        pressKeys(w, {QStringLiteral("alt+Right")});
        const std::string shown = status(explorer, itemsIn(tree.meetingItems, MEETING), m);
        check(listings(MEETING) == before + 1,
              "the folder gone forward to was listed " + count(listings(MEETING) - before) + " times, not once");
        return "\"" + shown + "\", listed again";
    });

    ok = ok && walk.step("up (Alt+Up)", [&] {
        const std::size_t m = explorer.mark();
        const int before = listings(AREA);
        pressKeys(w, {QStringLiteral("alt+Up")});
        const std::string shown = status(explorer, itemsIn(tree.areaItems, AREA), m);
        check(listings(AREA) == before + 1, "the parent folder was not listed once");
        return "\"" + shown + "\"";
    });

    ok = ok && walk.step("reload (F5)", [&] {
        const std::size_t m = explorer.mark();
        const int before = listings(AREA);
        pressKeys(w, {QStringLiteral("F5")});
        status(explorer, "^status: Retrieving " + literal(base + AREA) + "$", m);
        const std::string shown = status(explorer, itemsIn(tree.areaItems, AREA), m);
        check(listings(AREA) == before + 1, "the folder was not listed again once");
        return "\"" + shown + "\"";
    });

    ok = ok && walk.step("filter (Ctrl+F, text)", [&] {
        const std::size_t m = explorer.mark();
        const int before = server.requestCount();
        pressKeys(w, {QStringLiteral("ctrl+f")});
        typeText(QStringLiteral("Fukuoka"));
        const std::string shown =
            status(explorer, "^status: 1 of " + std::to_string(tree.areaItems) + " items$", m);
        check(server.requestCount() == before, "filtering asked the server");
        return "\"" + shown + "\"";
    });

    ok = ok && walk.step("filter cleared (Esc)", [&] {
        const std::size_t m = explorer.mark();
        const int before = server.requestCount();
        pressKeys(w, {QStringLiteral("Escape")});
        const std::string shown = status(explorer, itemsIn(tree.areaItems, AREA), m);
        check(server.requestCount() == before, "clearing the filter asked the server");
        return "\"" + shown + "\"";
    });

    // The sort shows in the settings kept for the next start, and in the
    // order: by name the other way, the newest meeting is the first row
    // (folders stay first).
    const auto keptSort = [&] {
        const QSettings kept(QString::fromStdString(settingsFile), QSettings::IniFormat);
        return kept.value(QStringLiteral("table/sortcolumn")).toString().toStdString() + " "
               + kept.value(QStringLiteral("table/sortorder")).toString().toStdString();
    };
    ok = ok && walk.step("sort by name (title clicked)", [&] {
        const int before = server.requestCount();
        clickOn(place(explorer, "title Name", 0));
        check(waitUntil([&] { return keptSort() == "0 ascending"; }, 10s),
              "the sort kept is \"" + keptSort() + "\", not by name ascending");
        check(server.requestCount() == before, "sorting asked the server");
        return "kept as \"" + keptSort() + "\"";
    });
    ok = ok && walk.step("sort by name the other way (title clicked again)", [&] {
        const std::size_t sorted = explorer.mark();
        clickOn(place(explorer, "title Name", 0));
        check(waitUntil([&] { return keptSort() == "0 descending"; }, 10s),
              "the sort kept is \"" + keptSort() + "\", not by name descending");
        // The first row now: the newest meeting, wherever the sort put it.
        const Rect first = row(MEETING_NAME, sorted);
        check(first.y < row("TSGS2_164_Maastricht_2024-08", sorted).y, "the newest meeting is not the first row");
        const std::size_t m = explorer.mark();
        const int before = listings(MEETING);
        clickOn(first, 2);
        const std::string shown = status(explorer, itemsIn(tree.meetingItems, MEETING), m);
        check(listings(MEETING) == before + 1, "the first row is not the newest meeting");
        return "kept as \"" + keptSort() + "\"; the first row is the newest meeting: \"" + shown + "\"";
    });

    const auto typeAddress = [&](const std::string &address) {
        clickOn(place(explorer, "address", 0));
        pressKeys(w, {QStringLiteral("ctrl+a")});
        typeText(QString::fromStdString(address));
        pressKeys(w, {QStringLiteral("Return")});
    };

    // A typed address is split at the host: the path shown from then on is
    // the server's whole path, with the /ftp that the base address held.
    const std::string SERVER_DOCS = "/ftp" + DOCS, SERVER_MEETING = "/ftp" + MEETING;
    ok = ok && walk.step("address of a folder typed", [&] {
        const std::size_t m = explorer.mark();
        const int before = listings(DOCS);
        typeAddress(base + DOCS);
        status(explorer, "^status: Valid URL \\(" + literal(base + DOCS) + "\\): Checking connection", m);
        const std::string shown = status(explorer, itemsIn(tree.docsItems, SERVER_DOCS), m);
        const int asked = listings(DOCS) - before;
        // The listing that checks the address is the one shown.
        check(asked == 1, "the folder was listed " + count(asked) + " times, not once");
        return "\"" + shown + "\", listed once";
    });

    // The meeting's list, read in the background once the folder shows.
    ok = ok && walk.step("the Docs folder shows its documents' titles", [&] {
        const std::string shown = status(
            explorer, "^status: Titles from " + literal(LIST) + " for 8 of " + count(tree.docsItems) + " items$", 0);
        const Rect title = place(explorer, "title Title", 0);
        const Rect name = place(explorer, "title Name", 0);
        // The columns after it may lie past the window's width.
        check(title.x > name.x, "the Title column is not after the Name column");
        shootSettled(w, outdir + "/explorer-titles-100.png");
        return "\"" + shown + "\"";
    });

    ok = ok && walk.step("filter by a word of one title (Ctrl+F)", [&] {
        const std::size_t m = explorer.mark();
        const int before = server.requestCount();
        pressKeys(w, {QStringLiteral("ctrl+f")});
        typeText(QStringLiteral("ranging"));
        const std::string shown = status(explorer, "^status: 1 of " + count(tree.docsItems) + " items$", m);
        place(explorer, "row S2-2409011.zip", m);
        check(server.requestCount() == before, "filtering asked the server");
        shootSettled(w, outdir + "/explorer-titles-filter-100.png");
        pressKeys(w, {QStringLiteral("Escape")});
        status(explorer, itemsIn(tree.docsItems, "/ftp" + DOCS), m);
        return "\"" + shown + "\"";
    });

    const std::string nowhere = AREA + "TSGS2_999_Nowhere/";
    server.setStatus("/ftp" + nowhere, 404);
    ok = ok && walk.step("address of a missing folder typed", [&] {
        const std::size_t m = explorer.mark();
        const int before = listings(nowhere);
        typeAddress(base + nowhere);
        const std::string shown = status(explorer, "^status: HTTP Error 404", m);
        check(listings(nowhere) > before, "the missing folder was not asked for");
        // The table stays on the folder it showed.
        const std::size_t after = explorer.mark();
        pressKeys(w, {QStringLiteral("ctrl+f")});
        typeText(QStringLiteral("S2-"));
        status(explorer, "^status: 8 of " + std::to_string(tree.docsItems) + " items$", after);
        pressKeys(w, {QStringLiteral("Escape")});
        status(explorer, itemsIn(tree.docsItems, SERVER_DOCS), after);
        return "\"" + shown + "\"; the table still shows " + DOCS;
    });

    // A link to a document: its folder listed once, the document opened.
    const std::string document = DOCS + "S2-2409013.zip";
    ok = ok && walk.step("address of a document typed", [&] {
        const std::size_t m = explorer.mark();
        const int before = server.requestsOf("/ftp" + document);
        const int folderBefore = listings(DOCS);
        typeAddress(base + document);
        status(explorer, "^status: Valid URL \\(" + literal(base + document) + "\\): Checking connection", m);
        const std::string shown = status(explorer, "^status: Opening .*S2-2409013", m);
        check(server.requestsOf("/ftp" + document) == before + 1, "the document was not fetched once");
        const int asked = listings(DOCS) - folderBefore;
        check(asked == 1, "its folder was listed " + count(asked) + " times, not once");
        return "says \"" + shown + "\", its folder listed once";
    });

    // A document number: looked up in the group's meetings, then opened.
    ok = ok && walk.step("document number typed", [&] {
        const std::size_t m = explorer.mark();
        const int before = server.requestsOf("/ftp" + DOCS + "S2-2409015.zip");
        typeAddress("s2-2409015");
        status(explorer, "^status: Looking for S2-2409015", m);
        status(explorer, "^status: Looking in SA2#165 ", m);
        const std::string shown = status(explorer, "^status: Opening .*S2-2409015", m);
        check(server.requestsOf("/ftp" + DOCS + "S2-2409015.zip") == before + 1, "the document was not fetched");
        shootSettled(w, outdir + "/explorer-lookup-100.png");
        return "says \"" + shown + "\"";
    });

    // What the stand-in opener was asked to open, one path a line.
    const std::string openerLog = work + "/xdg-open.log";
    const auto openedPaths = [&] {
        std::vector<std::string> paths;
        std::istringstream lines(readFile(openerLog));
        for (std::string line; std::getline(lines, line);)
            paths.push_back(line);
        return paths;
    };
    // Double-clicks the row `name` of the folder shown (listed from `m` on)
    // and gives the path that the opener was then asked to open.
    const auto openRow = [&](const std::string &name, std::size_t m) {
        const std::size_t before = openedPaths().size();
        clickOn(row(name, m), 2);
        status(explorer, "^status: Opening " + literal(name) + "$", m);
        check(waitUntil([&] { return openedPaths().size() > before; }, STATUS_WAIT),
              "the opener was not asked to open " + name);
        return openedPaths().back();
    };
    const std::string serverReports = "/ftp" + OLDER_REPORTS, meetingReports = SERVER_MEETING + "Report/";
    std::string olderCopy;
    ok = ok && walk.step("two meetings' reports of one name (double-clicked)", [&] {
        std::size_t m = explorer.mark();
        typeAddress(base + MEETING + "Report/");
        status(explorer, itemsIn(1, meetingReports), m);
        const std::string newer = openRow(REPORT, m);
        check(readFile(newer) == "SA2#165 draft report", "SA2#165's report opened as \"" + readFile(newer) + "\"");
        m = explorer.mark();
        const int before = server.requestsOf(serverReports + REPORT);
        typeAddress(base + OLDER_REPORTS);
        status(explorer, itemsIn(1, serverReports), m);
        olderCopy = openRow(REPORT, m);
        check(server.requestsOf(serverReports + REPORT) == before + 1, "SA2#164's report was not fetched");
        check(olderCopy != newer, "both reports opened from " + newer);
        check(readFile(olderCopy) == "SA2#164 draft report",
              "SA2#164's report opened as \"" + readFile(olderCopy) + "\"");
        return "each opened its own text: " + newer + ", " + olderCopy;
    });

    ok = ok && walk.step("a report uploaded anew opens its new text (F5, double-click)", [&] {
        // Unchanged, its copy opens with no request.
        std::size_t m = explorer.mark();
        int before = server.requestsOf(serverReports + REPORT);
        clickOn(row(REPORT, m), 2);
        status(explorer, "^status: " + literal(REPORT) + " already is downloaded$", m);
        check(server.requestsOf(serverReports + REPORT) == before, "the unchanged report was fetched again");
        server.addFile(serverReports + REPORT, "SA2#164 draft report, revised after the meeting", "2024/09/06 08:30");
        m = explorer.mark();
        pressKeys(w, {QStringLiteral("F5")});
        status(explorer, itemsIn(1, serverReports), m);
        before = server.requestsOf(serverReports + REPORT);
        const std::string opened = openRow(REPORT, m);
        check(server.requestsOf(serverReports + REPORT) == before + 1, "the new upload was not fetched");
        check(readFile(opened) == "SA2#164 draft report, revised after the meeting",
              "the new upload opened as \"" + readFile(opened) + "\"");
        return "unchanged: no request; uploaded anew: fetched once and opened from " + opened;
    });

    // A number typed: its document opens, and the status line names its
    // title (the meeting's list is read by then or soon after).
    ok = ok && walk.step("a document number typed names its title", [&] {
        const std::size_t m = explorer.mark();
        typeAddress("S2-2409012");
        const std::string shown = status(explorer, "^status: .*S2-2409012: Network slicing phase 3", m);
        check(shown.find("a revision of S2-2409012 exists: S2-2409100") != std::string::npos,
              "the revision is not named");
        return "\"" + shown + "\"";
    });

    // A list that decompresses to a gigabyte: one line says why there are no
    // titles; the explorer goes on.
    ok = ok && walk.step("a hostile list of documents (a ZIP bomb)", [&] {
        const std::size_t m = explorer.mark();
        typeAddress(base + OLDER_DOCS);
        status(explorer, itemsIn(3, "/ftp" + OLDER_DOCS), m);
        const std::string shown = status(explorer, "^status: No titles from " + literal(OLDER_LIST) + ": ", m);
        check(shown == "No titles from " + OLDER_LIST + ": part xl/sharedStrings.xml decompresses to more than 64 MiB",
              "it says \"" + shown + "\"");
        walk.checkWatched();
        // Still at work: its filter answers.
        const std::size_t after = explorer.mark();
        pressKeys(w, {QStringLiteral("ctrl+f")});
        typeText(QStringLiteral("2408001"));
        status(explorer, "^status: 1 of 3 items$", after);
        pressKeys(w, {QStringLiteral("Escape")});
        return "\"" + shown + "\"";
    });

    const std::string chosen = "S2-2409017.zip";
    ok = ok && walk.step("a file downloaded (row selected, download icon)", [&] {
        // Back in the Docs folder whatever the document's address did.
        std::size_t m = explorer.mark();
        typeAddress(base + DOCS);
        status(explorer, itemsIn(tree.docsItems, SERVER_DOCS), m);
        m = explorer.mark();
        const int before = server.requestsOf("/ftp" + DOCS + chosen);
        clickOn(row(chosen, m));
        clickOn(place(explorer, "icon download", 0));
        status(explorer, "^status: Downloading \\['" + literal(chosen) + "'\\]$", m);
        const std::string shown = status(explorer, "^status: selected files download completed$", m);
        check(server.requestsOf("/ftp" + DOCS + chosen) == before + 1, "the file was not fetched once");
        check(readFile(downloads + chosen) == tree.files.at(DOCS + chosen),
              "the downloaded " + chosen + " differs from the server's");
        return "\"" + shown + "\", " + chosen + " is the server's";
    });

    ok = ok && walk.step("up (Backspace)", [&] {
        const std::size_t m = explorer.mark();
        const int before = listings(MEETING);
        pressKeys(w, {QStringLiteral("BackSpace")});
        const std::string shown = status(explorer, itemsIn(tree.meetingItems, SERVER_MEETING), m);
        check(listings(MEETING) == before + 1, "the parent folder was not listed once");
        return "\"" + shown + "\"";
    });

    // The folder just left (Docs) is the selected row now: the download
    // icon sends it to a mirror window.
    ok = ok && walk.step("a folder sent to a mirror", [&] {
        const std::size_t m = explorer.mark();
        const int before = server.requestCount();
        clickOn(place(explorer, "icon download", 0));
        check(bool(explorer.waitLine(std::regex("^download folder: Docs$"), m, STATUS_WAIT)),
              "the explorer did not start a mirror of Docs");
        Window mirror = 0;
        check(waitUntil(
                  [&] {
                      auto v = windowsTitled("Download Folder");
                      return !v.empty() && (mirror = v.front());
                  },
                  30s),
              "no mirror window appeared");
        const long pid = windowPid(mirror);
        check(pid > 0 && pid != explorer.pid(), "the mirror window is not a process of its own");
        // A window of its own that says what it waits for (it writes to the
        // explorer's output, which it inherits).
        const std::string shown = status(explorer, "^status: Press start to download$", m);
        // Nothing is fetched before its Start.
        check(server.requestCount() == before, "the mirror window asked the server before its start");
        shootSettled(mirror, outdir + "/explorer-mirror-window.png");
        const std::string title = windowName(mirror);
        closeWindow(mirror);
        check(waitUntil([&] { return !processRuns(pid); }, 20s), "the mirror process did not end after its window closed");
        return "window \"" + title + "\" said \"" + shown + "\", closed, its process ended";
    });

    // Documents that came since the last look at Docs: the explorer marks
    // them, and the toggle beside the filter shows them alone. A meeting
    // week's archive answers in about 20 ms.
    std::vector<std::string> came;
    const auto cameHas = [&](const std::string &name) {
        return std::find(came.begin(), came.end(), name) != came.end();
    };
    // The names of the places of `kind` ("row", "new") printed from `from` on.
    const auto printed = [&](Followed &p, const std::string &kind, std::size_t from) {
        std::vector<std::string> names;
        const std::regex line("^place: " + kind + " (.*) -?\\d+ -?\\d+ \\d+ \\d+$");
        const auto &all = p.lines();
        for (std::size_t i = from; i < all.size(); ++i) {
            std::smatch m;
            if (std::regex_match(all[i], m, line))
                names.push_back(m[1]);
        }
        return names;
    };
    ok = ok && walk.step("documents that came are marked new (Docs entered again)", [&] {
        server.setLatencyMs(20);
        for (int i = 0; i < 25; ++i) {
            const std::string name = "S2-24091" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".zip";
            server.addFile("/ftp" + DOCS + name, testzip::bytes({{"doc.docx", "new " + name}}),
                           "2024/10/21 1" + std::to_string(i / 10) + ":" + std::to_string(10 + i));
            came.push_back(name);
        }
        const std::size_t m = explorer.mark();
        // The meeting's folder is shown, with Docs selected: entered again.
        clickOn(row("Docs", 0), 2);
        status(explorer, itemsIn(tree.docsItems + 25, SERVER_DOCS), m);
        // The titles come after the listing and paint the rows again: the
        // rows the toggle shows are told from those once they are in.
        place(explorer, "title Title", m);
        check(waitUntil([&] { return !printed(explorer, "new", m).empty(); }, STATUS_WAIT),
              "no row in view is marked new");
        const std::vector<std::string> marked = printed(explorer, "new", m);
        for (const std::string &name : marked)
            check(cameHas(name), name + " is marked new, but was there before");
        const std::size_t toggled = explorer.mark();
        clickOn(place(explorer, "toggle new", m));
        const std::string shown =
            status(explorer, "^status: 25 of " + std::to_string(tree.docsItems + 25) + " items$", toggled);
        // The rows reported from the toggle's count on: a paint of the rows
        // before it took effect may still come between the click and it.
        std::size_t counted = toggled;
        while (counted < explorer.lines().size() && explorer.lines()[counted] != "status: " + shown)
            ++counted;
        check(waitUntil([&] { return !printed(explorer, "row", counted).empty(); }, STATUS_WAIT),
              "the rows shown by the toggle were not reported");
        for (const std::string &name : printed(explorer, "row", counted))
            check(cameHas(name), "the toggle shows " + name + ", which was there before");
        shootSettled(w, outdir + "/explorer-new-100.png");
        // The title names the meeting and the folder.
        const std::string title = windowName(w);
        check(title == "Veltrane - SA2#165 Docs", "the window's title is \"" + title + "\"");
        return std::to_string(marked.size()) + " rows in view marked new, all of them among the 25; the toggle: \""
               + shown + "\"; titled \"" + title + "\"";
    });

    const auto rightClickOn = [&](const Rect &r) {
        xdotool({QStringLiteral("mousemove"), QString::number(r.centreX()), QString::number(r.centreY())});
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
    };
    ok = ok && walk.step("a row's link copied (right-click, Copy link) opens the document (pasted address)", [&] {
        const std::string name = came.at(3);
        std::size_t m = explorer.mark();
        rightClickOn(row(name, 0));
        const Rect entry = place(explorer, "menu Copy link", m);
        // The menu is a window of its own: the screen around the explorer.
        const std::string menuShot = outdir + "/explorer-menu-100.png";
        shoot(DefaultRootWindow(display()), menuShot);
        QImage(QString::fromStdString(menuShot)).copy(0, 0, 900, 700).save(QString::fromStdString(menuShot));
        clickOn(entry);
        const std::string said = status(explorer, "^status: Link copied: ", m);
        const std::string link = said.substr(said.find(": ") + 2);
        check(link == base + DOCS + name, "the link copied is " + link + ", not " + base + DOCS + name);
        m = explorer.mark();
        const int before = server.requestsOf("/ftp" + DOCS + name);
        clickOn(place(explorer, "address", 0));
        pressKeys(w, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v"), QStringLiteral("Return")});
        status(explorer, "^status: Valid URL \\(" + literal(link) + "\\): Checking connection", m);
        const std::string opened = status(explorer, "^status: Opening .*" + literal(name.substr(0, 10)), m);
        check(server.requestsOf("/ftp" + DOCS + name) == before + 1, "the document was not fetched once");
        return "\"" + said + "\"; pasted: \"" + opened + "\"";
    });

    ok = ok && walk.step("window closed", [&] {
        shootSettled(w, outdir + "/explorer-100.png");
        walk.unwatch(explorer);
        closeWindow(w);
        check(explorer.waitEnded(20s), "the explorer still runs 20 s after its window was closed");
        check(!explorer.crashed() && explorer.exitCode() == 0, "the explorer ended with " + explorer.endText());
        if (const auto report = explorer.sanitizerReport())
            throw StepFailed("the explorer reported: " + *report);
        return explorer.endText();
    });

    // The end state once more at twice the size: the folder of the walk's
    // end, sorted as it was left.
    Followed large("the explorer at 200 %", outdir + "/explorer-200.log");
    ok = ok && walk.step("screenshot at 200 %", [&] {
        walk.watch(large);
        QProcessEnvironment scaled = env;
        scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        QStringList at = args;
        at[5] = QString::fromStdString(MEETING);
        large.start(exe, at, scaled);
        Window big = 0;
        check(waitUntil([&] { auto v = windowsTitled("Veltrane"); return !v.empty() && (big = v.front()); }, 30s),
              "no window titled Veltrane");
        const std::string shown = status(large, itemsIn(tree.meetingItems, MEETING), 0);
        shootSettled(big, outdir + "/explorer-200.png");
        // A document number at this size too: its row shown and selected,
        // in a Docs folder where three documents came since the last look.
        for (const char *name : {"S2-2409130.zip", "S2-2409131.zip", "S2-2409132.zip"})
            server.addFile("/ftp" + DOCS + name, testzip::bytes({{"doc.docx", name}}), "2024/10/22 09:00");
        const std::size_t m = large.mark();
        clickOn(place(large, "address", 0));
        pressKeys(big, {QStringLiteral("ctrl+a")});
        typeText(QStringLiteral("S2-2409016"));
        pressKeys(big, {QStringLiteral("Return")});
        status(large, "^status: Opening .*S2-2409016", m);
        shootSettled(big, outdir + "/explorer-lookup-200.png");
        status(large, "^status: .*S2-2409016: Energy efficiency", m);
        shootSettled(big, outdir + "/explorer-titles-200.png");
        // The three that came, alone, and a row's menu at this size.
        const std::size_t toggled = large.mark();
        clickOn(place(large, "toggle new", m));
        status(large, "^status: 3 of " + std::to_string(tree.docsItems + 28) + " items$", toggled);
        const Rect newRow = large.placeOf("new S2-2409131.zip", toggled, STATUS_WAIT);
        shootSettled(big, outdir + "/explorer-new-200.png");
        const std::size_t menu = large.mark();
        rightClickOn(newRow);
        place(large, "menu Copy link", menu);
        const std::string menuShot = outdir + "/explorer-menu-200.png";
        shoot(DefaultRootWindow(display()), menuShot);
        QImage(QString::fromStdString(menuShot)).copy(0, 0, 1800, 1400).save(QString::fromStdString(menuShot));
        pressKeys(big, {QStringLiteral("Escape")});
        walk.unwatch(large);
        closeWindow(big);
        check(large.waitEnded(20s), "the explorer still runs 20 s after its window was closed");
        check(!large.crashed() && large.exitCode() == 0, "the explorer ended with " + large.endText());
        return "\"" + shown + "\"";
    });

    return ok ? 0 : 1;
}
