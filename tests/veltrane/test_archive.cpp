/*
 * Checks how an archive is unpacked and what is opened from it afterwards. The tests write real
 * ZIP files into a temporary folder, call veltraneutil::unzip_open or the archive functions on
 * them, and compare three results: the calls that reach a recording desktop, the texts passed to
 * the message callback, and the files on disk. The recorder and the message list are shared by the
 * helpers of the fixture and keep growing until a test clears them. Other tests cover names alone,
 * archives that can not be read, and archives in which some entries fail while the rest is
 * written.
 */
#include "zipwriter.h"

#include "platform/paths.h"
#include "remote/copyrecord.h"
#include "platform/names.h"
#include "remote/desktop.h"
#include "veltrane/archive.h"
#include "veltrane/veltraneutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Stands in for the desktop: records what it was asked to open, in order.
class Recorder : public remote::Desktop {
public:
    // The object registers itself for as long as it lives and withdraws its pointer at the end, so
    // that no pointer to a destroyed recorder stays registered.
    Recorder() { remote::setDesktop(this); }
    ~Recorder() override { remote::setDesktop(nullptr); }
    void openPath(const std::string &path) override { calls.push_back("path " + path); }
    void openUrl(const std::string &url) override { calls.push_back("url " + url); }
    std::vector<std::string> calls;
};

// A missing file reads as an empty string, so comparing with text that is not empty also shows
// that the file exists.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string &path, const std::string &data)
{
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << data;
}

QStringList listing(const std::string &folder)
{
    // Hidden and system names are included so that leftovers show up. The order is whatever the
    // folder gives, so callers that compare with a fixed list sort the result first.
    return QDir(QString::fromStdString(folder))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
}

// An archive's entries, what opening it hands to the desktop (below its
// extraction folder; "" for the folder itself) and the status text.
struct OpenCase {
    const char *base;
    std::vector<testzip::Entry> entries;
    std::vector<std::string> opened;
    const char *text;
};

// Gives each test its own temporary folder, recorder and message list, since the framework makes a
// new fixture object for every test. Archives are placed directly in that folder, and the
// extraction of x.zip is expected beside it as x.
class ArchiveTest : public ::testing::Test {
protected:
    // An archive in the temporary folder; returns its path.
    std::string archive(const std::string &name, const std::vector<testzip::Entry> &entries)
    {
        const std::string path = dir(name);
        testzip::write(path, entries);
        return path;
    }
    std::string dir(const std::string &name) const { return tmp.path().toStdString() + "/" + name; }
    std::vector<std::string> open(const std::string &path)
    {
        veltraneutil::unzip_open(path, [this](const std::string &t) { messages.push_back(t); });
        // This is a copy of every call since the last clear, not just those of this opening. A
        // test that opens twice clears the recorder in between when it wants the second result
        // alone.
        return recorder.calls;
    }
    std::string pathCall(const std::string &p) const { return "path " + p; }
    // Opens the case's archive and checks what it opened, its status text
    // and the texts said while opening.
    void expectOpens(const OpenCase &c, const std::vector<std::string> &said)
    {
        SCOPED_TRACE(c.base);
        // Several cases run within one test, so what the case before left behind is dropped first.
        recorder.calls.clear();
        messages.clear();
        const std::string folder = dir(c.base);
        const std::string zip = archive(std::string(c.base) + ".zip", c.entries);
        const docopen::OpenOutcome outcome =
            veltraneutil::unzip_open(zip, [this](const std::string &t) { messages.push_back(t); });
        std::vector<std::string> expected;
        // For the base "wrapped", the text "w/in/a.pdf" becomes "path <tmp>/wrapped/w/in/a.pdf",
        // and an empty text becomes the call for <tmp>/wrapped itself. The order counts, because
        // the lists are compared as a whole.
        for (const std::string &p : c.opened)
            expected.push_back(pathCall(p.empty() ? folder : folder + "/" + p));
        EXPECT_EQ(recorder.calls, expected);
        EXPECT_EQ(docopen::outcomeText(outcome), c.text);
        EXPECT_EQ(messages, said);
    }

    QTemporaryDir tmp;
    Recorder recorder;
    std::vector<std::string> messages;
};

// fileext answers yes or no here and does not return the extension. Letter case does not matter
// (Report.DOCX), the last extension decides (archive.tar.gz is no document), and a bare "doc"
// without a dot counts as a document while README does not.
TEST(ArchiveNames, KnownDocumentsAndWebPages)
{
    struct Case {
        const char *name;
        bool document;
        bool page;
    } const cases[] = {
        {"Report.DOCX", true, false}, {"x.pdf", true, false},        {"a.ppt", true, false},
        {"b.PPTX", true, false},      {"c.xls", true, false},        {"d.xlsx", true, false},
        {"e.doc", true, false},       {"archive.tar.gz", false, false}, {"notes.txt", true, false},
        {"README", false, false},     {"doc", true, false},          {"index.HTM", false, true},
        {"page.html", false, true},   {"/ftp/a.b/index.htm", false, true}, {"x.zip", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(veltraneutil::fileext(c.name), c.document) << c.name;
        EXPECT_EQ(veltraneutil::isHtml(c.name), c.page) << c.name;
    }
}

TEST(ArchiveNames, ExtractionFolderAndBaseName)
{
    EXPECT_EQ(archive::extractionFolder("/c/veltranecache/S2-230001.ZIP"), "/c/veltranecache/S2-230001");
    EXPECT_EQ(archive::extractionBaseName("/c/veltranecache/S2-230001.ZIP"), "S2-230001");
    EXPECT_EQ(archive::extractionFolder("/c/draft_up.zip"), "/c/draft_up");
    // Only the last extension goes, in any letter case, so a.zip.Zip leaves a.zip. A path that
    // does not end in it is an error and not a folder of the same name.
    EXPECT_EQ(archive::extractionFolder("a.zip.Zip"), "a.zip");
    EXPECT_EQ(archive::extractionBaseName("a.zip"), "a");
    EXPECT_THROW(archive::extractionFolder("/c/notes.txt"), archive::ArchiveError);
}

// The second argument picks the rules, so both sets are tested on every platform. Parts that are
// empty, "." or ".." are dropped, and ".." does not take back the folder before it:
// //a//./b/../../c.doc gives a/b/c.doc. The Windows rules also split at backslashes, drop a drive
// or a server and share at the start, replace each forbidden character by an underscore, and cut
// dots at the end of a part, which leaves nothing of "...".
TEST(ArchiveNames, EntryPathsMadeSafe)
{
    struct Case {
        const char *entry;
        const char *plain;
        const char *windows;
    } const cases[] = {
        {"a/b.doc", "a/b.doc", "a/b.doc"},
        {"../x.doc", "x.doc", "x.doc"},
        {"/x.doc", "x.doc", "x.doc"},
        {"//a//./b/../../c.doc", "a/b/c.doc", "b/c.doc"},
        {"..", "", ""},
        {"./", "", ""},
        {"a\\..\\b.doc", "a\\..\\b.doc", "a/b.doc"},
        {"C:\\x\\y.doc", "C:\\x\\y.doc", "x/y.doc"},
        {"C:y.doc", "C:y.doc", "y.doc"},
        {"\\\\server\\share\\z.doc", "\\\\server\\share\\z.doc", "z.doc"},
        {"x/q:<>|\"?*.doc", "x/q:<>|\"?*.doc", "x/q_______.doc"},
        {"dots.../name..", "dots.../name..", "dots/name"},
        {"...", "...", ""},
        {"r\xC3\xA9sum\xC3\xA9.pdf", "r\xC3\xA9sum\xC3\xA9.pdf", "r\xC3\xA9sum\xC3\xA9.pdf"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(archive::safeEntryPath(c.entry, false), c.plain) << c.entry;
        EXPECT_EQ(archive::safeEntryPath(c.entry, true), c.windows) << c.entry;
    }
}

TEST_F(ArchiveTest, OneDocumentOpensAndTheFolderDoesNot)
{
    const std::string zip = archive("S2-230001.zip", {{"a.docx", "doc"}});
    EXPECT_EQ(open(zip), std::vector<std::string>{pathCall(dir("S2-230001/a.docx"))});
    // The text names the archive without its extension, and it is said once.
    EXPECT_EQ(messages, std::vector<std::string>{"Opening (E): S2-230001"});
    EXPECT_EQ(readFile(dir("S2-230001/a.docx")), "doc");
}

TEST_F(ArchiveTest, TwoDocumentsOpenInListingOrder)
{
    const std::string zip = archive("two.ZIP", {{"a.docx", "A"}, {"b.pdf", "B"}});
    const std::vector<std::string> calls = open(zip);
    std::vector<std::string> expected;
    // The expected order is taken from the extraction folder as the system lists it, unsorted, and
    // not from the order of entries in the archive.
    for (const QString &name : listing(dir("two")))
        expected.push_back(pathCall(dir("two/") + name.toStdString()));
    // Without this check two empty lists would compare as equal and the test would pass with
    // nothing opened.
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(calls, expected);
}

TEST_F(ArchiveTest, OtherEntriesOpenTheFolderLast)
{
    // Each archive has two entries of which one is a document to open. The other is an unknown
    // type, a lock file that carries a document's extension, or an empty folder; each of them
    // makes the folder open as well, after the document.
    struct Case {
        const char *base;
        std::vector<testzip::Entry> entries;
    } const cases[] = {
        {"other", {{"notes.dat", "n"}, {"a.docx", "A"}}},
        {"lock", {{"~$a.docx", "lock"}, {"a.docx", "A"}}},
        {"sub", {{"docs/", ""}, {"a.docx", "A"}}},
    };
    for (const Case &c : cases) {
        recorder.calls.clear();
        const std::string zip = archive(std::string(c.base) + ".zip", c.entries);
        const std::string folder = dir(c.base);
        EXPECT_EQ(open(zip), (std::vector<std::string>{pathCall(folder + "/a.docx"), pathCall(folder)})) << c.base;
    }
}

// With three entries, and none of them named after the archive, the documents are no longer opened
// one by one. The "Opening (E)" text is left out too.
TEST_F(ArchiveTest, ThreeEntriesOpenOnlyTheFolderWithoutText)
{
    const std::string zip = archive("many.zip", {{"a.doc", "1"}, {"b.doc", "2"}, {"c.doc", "3"}});
    EXPECT_EQ(open(zip), std::vector<std::string>{pathCall(dir("many"))});
    EXPECT_TRUE(messages.empty());
}

// What counts as an entry, and which entries open, by their kind.
TEST_F(ArchiveTest, EntriesThatCountOpenByTheirKind)
{
    // Files that systems leave behind do not count: "litter" holds five entries but opens like an
    // archive with one document. Outer folders that hold a single thing are passed through, so
    // "disguised" shows w and not its own extraction folder. Programs and scripts are named but
    // not opened, and a dot or blank at the end does not hide their type: "run.bat." is still a
    // script.
    const OpenCase cases[] = {
        {"text", {{"notes.txt", "n"}}, {"notes.txt"}, "Opened notes.txt (text file)"},
        {"S2-2400001",
         {{"S2-2400001/S2-2400001.docx", "d"},
          {"__MACOSX/S2-2400001/._S2-2400001.docx", "fork"},
          {"__MACOSX/._S2-2400001", "fork"}},
         {"S2-2400001/S2-2400001.docx"}, "Opened S2-2400001.docx (Word document)"},
        {"litter",
         {{".DS_Store", "s"}, {"._a.docx", "fork"}, {"Thumbs.db", "t"}, {"desktop.ini", "i"}, {"a.docx", "A"}},
         {"a.docx"}, "Opened a.docx (Word document)"},
        {"wrapped", {{"w/", ""}, {"w/in/", ""}, {"w/in/a.pdf", "A"}, {"w/in/.DS_Store", "s"}},
         {"w/in/a.pdf"}, "Opened a.pdf (PDF document)"},
        {"runnable", {{"a.docx", "A"}, {"Setup.EXE", "MZ"}}, {"a.docx", ""},
         "Opened a.docx (Word document); Setup.EXE was not opened: a program could run code; the folder runnable "
         "is shown"},
        {"disguised", {{"w/", ""}, {"w/report.pdf.exe", "MZ"}}, {"w"},
         "report.pdf.exe was not opened: a program could run code; the folder w is shown"},
        {"trailing", {{"run.bat.", "@echo"}, {"run.ps1 ", "x"}}, {""},
         "run.bat. was not opened: a script could run code; run.ps1  was not opened: a script could run code; "
         "the folder trailing is shown"},
        {"onlylitter", {{"__MACOSX/._x", "fork"}}, {}, "onlylitter.zip was not opened: it holds nothing to open"},
    };
    // Every case here says this one text, even "onlylitter", which opens nothing.
    for (const OpenCase &c : cases)
        expectOpens(c, {"Opening (E): " + std::string(c.base)});
}

// A document with its annexes: more entries than open one by one. The
// folder shows them all, and the document named after the archive opens
// before it.
TEST_F(ArchiveTest, ADocumentWithAnnexesOpensWithItsFolder)
{
    // The document to open is found by its name. It may be the base name plus an extension, or the
    // base name followed by a blank and more text. An exact match wins over S2-2400003_annex.docx,
    // while two names that merely begin alike (S2-2400004_a and _b) open neither, and a program is
    // not opened even on an exact match. In the last case the shown folder is the inner one, and
    // its count of 3 leaves out the outer folder and the fork file.
    const OpenCase cases[] = {
        {"S2-2400001", {{"S2-2400001.docx", "d"}, {"annex1.xlsx", "1"}, {"annex2.pdf", "2"}},
         {"S2-2400001.docx", ""},
         "Opened S2-2400001.docx (Word document); the folder S2-2400001 is shown (3 entries)"},
        {"S2-2400002", {{"S2-2400002 CR 1234.docx", "d"}, {"Annex A.pdf", "1"}, {"Annex B.pdf", "2"}},
         {"S2-2400002 CR 1234.docx", ""},
         "Opened S2-2400002 CR 1234.docx (Word document); the folder S2-2400002 is shown (3 entries)"},
        // The one that is the archive's name and an extension, in any letter case.
        {"S2-2400003", {{"s2-2400003.DOC", "d"}, {"S2-2400003_annex.docx", "1"}, {"x.pdf", "2"}},
         {"s2-2400003.DOC", ""},
         "Opened s2-2400003.DOC (Word document); the folder S2-2400003 is shown (3 entries)"},
        {"S2-2400004", {{"S2-2400004_a.docx", "d"}, {"S2-2400004_b.docx", "1"}, {"x.pdf", "2"}}, {""},
         "The folder S2-2400004 is shown (3 entries)"},
        {"S2-2400005", {{"S2-2400005.exe", "MZ"}, {"a.docx", "1"}, {"b.pdf", "2"}}, {""},
         "The folder S2-2400005 is shown (3 entries)"},
        {"S2-2400006",
         {{"S2-2400006/", ""}, {"S2-2400006/S2-2400006.docx", "d"}, {"S2-2400006/a.pdf", "1"},
          {"S2-2400006/b.pdf", "2"}, {"__MACOSX/._S2-2400006", "fork"}},
         {"S2-2400006/S2-2400006.docx", "S2-2400006"},
         "Opened S2-2400006.docx (Word document); the folder S2-2400006 is shown (3 entries)"},
    };
    // No text is expected while opening, unlike the cases with at most two entries that count.
    for (const OpenCase &c : cases)
        expectOpens(c, {});
}

TEST_F(ArchiveTest, EmptyArchiveOpensNothing)
{
    // libzip writes no file for an archive without entries: only the end record.
    const std::string zip = dir("empty.zip");
    // The end record is 22 bytes long: a signature of 4 and 18 zero bytes, which say that there
    // are no entries and no comment.
    writeFile(zip, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_TRUE(open(zip).empty());
    EXPECT_EQ(messages, std::vector<std::string>{"Opening (E): empty"});
    // An archive without entries is valid, so its folder is still made.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir("empty"))).isDir());
}

// The folder decides on the second opening, not the archive. The file notes.dat was never an
// entry, yet it makes the folder open beside the document, and the edited text of a.docx is not
// overwritten by "first".
TEST_F(ArchiveTest, SecondOpenReusesTheFolderAsItIsNow)
{
    const std::string zip = archive("again.zip", {{"a.docx", "first"}});
    open(zip);
    writeFile(dir("again/a.docx"), "edited");
    writeFile(dir("again/notes.dat"), "added later");
    recorder.calls.clear();

    EXPECT_EQ(open(zip), (std::vector<std::string>{pathCall(dir("again/a.docx")), pathCall(dir("again"))}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Opening (E): again", "Opening (E): again"}));
    EXPECT_EQ(readFile(dir("again/a.docx")), "edited");
}

// An archive that the explorer fetched again (its record names no
// extraction yet) is unpacked anew: the old extraction stays whole until the
// new one is complete, and a damaged new copy leaves it as it was.
TEST_F(ArchiveTest, AnArchiveFetchedAgainReplacesItsExtractionOnlyWhenComplete)
{
    const std::string zip = dir("S2-1.zip");
    // Puts new bytes in place and replaces the record that belongs to them. The last field of the
    // record stays empty, which makes the next opening unpack the archive instead of using the
    // folder that is there.
    const auto fetched = [&](const std::string &bytes, const std::string &date) {
        writeFile(zip, bytes);
        remote::writeCopyRecord(platform::localPath(zip),
                                remote::CopyRecord{"http://127.0.0.1/Docs/S2-1.zip", {date, "", bytes.size()}, {}});
    };
    std::string damaged = testzip::bytes({{"a.docx", std::string(5000, 'x') + "tail"}});
    // The first hit is the name in the local header; 6 skips the name and 10 more bytes lead into
    // the data. The headers stay intact, so the damage shows only while the entry is being
    // unpacked.
    damaged[damaged.find("a.docx") + 6 + 10] ^= 0x55;  // inside the compressed data
    // The names that may be in the temporary folder after each round, in sorted order. The listing
    // includes hidden names, so a half-written extraction or a kept old one would make the
    // comparison fail.
    const QStringList beside{".kestrune-fetched", "S2-1", "S2-1.zip"};

    fetched(testzip::bytes({{"a.docx", "first"}}), "2024/01/01 10:00");
    open(zip);
    EXPECT_EQ(readFile(dir("S2-1/a.docx")), "first");

    fetched(damaged, "2024/01/02 10:00");
    // The existing extraction does not cover up the error: the damaged copy raises, and the folder
    // of the first copy keeps its content.
    EXPECT_THROW(open(zip), archive::ArchiveError);
    EXPECT_EQ(readFile(dir("S2-1/a.docx")), "first");
    QStringList names = listing(tmp.path().toStdString());
    names.sort();
    EXPECT_EQ(names, beside);  // nothing of the broken extraction is left

    fetched(testzip::bytes({{"a.docx", "second"}}), "2024/01/03 10:00");
    // The first opening left a call in the recorder, which would otherwise be returned along with
    // this one.
    recorder.calls.clear();
    EXPECT_EQ(open(zip), std::vector<std::string>{pathCall(dir("S2-1/a.docx"))});
    EXPECT_EQ(readFile(dir("S2-1/a.docx")), "second");
    names = listing(tmp.path().toStdString());
    names.sort();
    EXPECT_EQ(names, beside);  // the old extraction is gone

    // Opened again, the extraction of this copy is used as it is now.
    writeFile(dir("S2-1/a.docx"), "edited");
    open(zip);
    EXPECT_EQ(readFile(dir("S2-1/a.docx")), "edited");
}

// An extraction that can not take its place (on Windows an old one with a
// document open; here a file of its name) goes beside it under a numbered
// name, which is where the archive opens from.
TEST_F(ArchiveTest, AnExtractionThatCanNotTakeItsPlaceGoesBesideIt)
{
    const std::string zip = archive("S2-1.zip", {{"a.docx", "new"}});
    remote::writeCopyRecord(platform::localPath(zip),
                            remote::CopyRecord{"http://127.0.0.1/S2-1.zip", {"d", "s", 1}, {}});
    // A plain file now has the name that the extraction folder would get, so the folder can not be
    // put there.
    writeFile(dir("S2-1"), "a file of that name");
    EXPECT_EQ(archive::unzip(zip).held, "S2-1 is taken by a file: the new extraction is S2-1 (2)");
    // After unzip the answer is the numbered folder, although the path alone would give S2-1. Code
    // that needs the real place has to ask after unpacking.
    EXPECT_EQ(archive::extractionFolder(zip), dir("S2-1 (2)"));
    EXPECT_EQ(open(zip), std::vector<std::string>{pathCall(dir("S2-1 (2)/a.docx"))});
    // The text keeps the archive's base name, without the number.
    EXPECT_EQ(messages, std::vector<std::string>{"Opening (E): S2-1"});
    EXPECT_EQ(readFile(dir("S2-1")), "a file of that name");
}

TEST_F(ArchiveTest, InnerArchiveNamedAfterTheBaseNameIsUnpackedAlongside)
{
    const std::string inner = testzip::bytes({{"cr.doc", "cr"}});
    const std::string zip = archive("S2-230001.zip", {{"cover.doc", "cover"},
                                                      {"S2-230001_rev1.zip", inner},
                                                      {"x_S2-230001.zip", inner}});
    // Three entries, with no document named after the archive, show just the folder.
    EXPECT_EQ(open(zip), std::vector<std::string>{pathCall(dir("S2-230001"))});
    QStringList names = listing(dir("S2-230001"));
    names.sort();
    // The file cr.doc is in neither the outer archive's list nor a subfolder: it was unpacked from
    // an inner archive into the same folder. The inner archives themselves stay there.
    EXPECT_EQ(names, (QStringList{"S2-230001_rev1.zip", "cover.doc", "cr.doc", "x_S2-230001.zip"}));
    EXPECT_EQ(readFile(dir("S2-230001/cr.doc")), "cr");
}

TEST_F(ArchiveTest, EntriesOutsideTheFolderLandInsideIt)
{
    // The archive lies one level down, so an entry that climbed out with ../ would land in cache,
    // where the checks below look for it. The folder has to exist before the archive is written
    // into it.
    QDir(tmp.path()).mkdir("cache");
    const std::string zip = archive("cache/escape.zip", {{"../x.doc", "up"}, {"/y.doc", "root"}});
    open(zip);
    EXPECT_EQ(readFile(dir("cache/escape/x.doc")), "up");
    EXPECT_EQ(readFile(dir("cache/escape/y.doc")), "root");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir("cache/x.doc"))));
    QStringList names = listing(dir("cache"));
    names.sort();
    EXPECT_EQ(names, (QStringList{"escape", "escape.zip"}));
}

// No entry names d/ or d/e/, so these folders have to be made from the paths of the files, while
// g/ is an entry of its own and stays empty. The target is given by the caller, and therefore no
// folder called tree appears.
TEST_F(ArchiveTest, SubfoldersAreCreatedAndUnzipToCreatesItsFolder)
{
    const std::string zip = archive("tree.zip", {{"d/e/f.doc", "deep"}, {"g/", ""}, {"d/h.txt", "h"}});
    veltraneutil::unzip_to(zip, dir("target"));
    EXPECT_EQ(readFile(dir("target/d/e/f.doc")), "deep");
    EXPECT_EQ(readFile(dir("target/d/h.txt")), "h");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir("target/g"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir("tree"))));
}

TEST_F(ArchiveTest, AnEntryNameKeepsItsLeadingFeff)
{
    // These three bytes are U+FEFF in UTF-8. If they were removed from the name, both entries
    // would be a.doc and could not both be written.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string zip = archive("bom.zip", {{bom + "a.doc", "with"}, {"a.doc", "without"}});
    veltraneutil::unzip_to(zip, dir("target"));
    EXPECT_EQ(readFile(dir("target/" + bom + "a.doc")), "with");
    EXPECT_EQ(readFile(dir("target/a.doc")), "without");
}

// Archives that can not be read raise an error naming the archive; what the
// error found before writing leaves no folder behind.
TEST_F(ArchiveTest, UnreadableArchivesRaise)
{
    const std::string good = testzip::bytes({{"a.doc", std::string(5000, 'x') + "tail"}});
    std::string flipped = good;
    flipped[flipped.find("a.doc") + 5 + 10] ^= 0x55; // inside the compressed data
    // The first four are recognised before anything is written, so no folder appears: half an
    // archive has lost its end record, and the flag for encryption and method 6 can be read from
    // the headers. The flipped byte is noticed only while a.doc is unpacked, when the folder has
    // already been made.
    struct Case {
        const char *base;
        std::string bytes;
        const char *reason;
        bool folderStays;
    } const cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "Not a zip archive", false},
        {"garbage", std::string(300, 'g'), "Not a zip archive", false},
        {"encrypted", testzip::bytes({{"a.doc", "secret text", true}}), "encrypted", false},
        {"imploded", testzip::withMethod(testzip::bytes({{"a.doc", "x"}}), 6), "unsupported compression", false},
        {"damaged", flipped, "a.doc", true},
    };
    for (const Case &c : cases) {
        const std::string zip = dir(std::string(c.base) + ".zip");
        writeFile(zip, c.bytes);
        try {
            open(zip);
            ADD_FAILURE() << c.base << ": no error";
        } catch (const archive::ArchiveError &e) {
            // The message has to hold the full path of the archive as well as the reason.
            EXPECT_NE(std::string(e.what()).find(zip), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_EQ(e.file, zip);  // the archive is at fault
        }
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(dir(c.base))), c.folderStays) << c.base;
        // Even where the folder stays, no partly written a.doc may be left in it.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir(std::string(c.base) + "/a.doc")))) << c.base;
    }
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(messages.empty());
}

// An existing folder is not enough to open from: the archive itself must be there and readable.
// "gone" has no file at all, "cut" lacks the last 10 bytes and so part of its end record, and
// "noise" was never an archive.
TEST_F(ArchiveTest, MissingOrBrokenArchiveRaisesEvenWhenItsFolderExists)
{
    const std::string good = testzip::bytes({{"a.doc", "A"}});
    writeFile(dir("cut.zip"), good.substr(0, good.size() - 10));
    writeFile(dir("noise.zip"), std::string(100, 'n'));
    for (const char *base : {"gone", "cut", "noise"}) {
        QDir(tmp.path()).mkdir(base);
        EXPECT_THROW(open(dir(std::string(base) + ".zip")), archive::ArchiveError) << base;
    }
    EXPECT_TRUE(recorder.calls.empty());
}

// The parenthesis that is never closed makes the base name an invalid pattern. The error comes
// late, so a.doc is already on disk while nothing was opened, and its file field is empty because
// fetching the archive again would not help.
TEST_F(ArchiveTest, BaseNameThatIsNoPatternRaisesAfterExtracting)
{
    const std::string zip = archive("bad(name.zip", {{"a.doc", "A"}});
    try {
        open(zip);
        ADD_FAILURE() << "no error";
    } catch (const archive::ArchiveError &e) {
        EXPECT_NE(std::string(e.what()).find("bad(name"), std::string::npos) << e.what();
        EXPECT_EQ(e.file, "");  // the archive is not at fault
    }
    EXPECT_EQ(readFile(dir("bad(name/a.doc")), "A");
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace

namespace {

// The entries of `failures`, in order.
std::vector<std::string> entriesOf(const std::vector<archive::EntryFailure> &failures)
{
    std::vector<std::string> names;
    for (const auto &f : failures)
        names.push_back(f.entry);
    return names;
}

} // namespace

// Each entry that the local system does not take, or that clashes with an
// earlier one, fails alone and is named with its cause; every other entry
// is written, also after it, and no earlier one is overwritten.
TEST_F(ArchiveTest, ABadEntryFailsAloneAndTheOthersAreWritten)
{
    const bool win = archive::WINDOWS_PATHS;
    const std::string longest(platform::MAX_NAME_LENGTH, 'L');
    // The order of the rows matters, since an entry can clash only with an earlier one. On Windows
    // "name." loses its dot and meets "name", and //double/lead.txt is read as a server and a
    // share, which leaves no path. The pair with the longest name tests the limit from both sides:
    // exactly the maximum is written, one letter more fails.
    struct Case {
        std::string entry;
        std::string written;  // its path in the folder, or "" when it fails
        std::string cause;    // a part of the cause, when it fails
    } const cases[] = {
        {"a.doc", "a.doc", ""},
        {"CON.txt", win ? "" : "CON.txt", "the device CON"},
        {".. /x6.txt", win ? "" : ".. /x6.txt", "ends in a blank"},
        // Read as code page 437, as a name of ASCII alone is: 1 is a glyph.
        {"ctl\x01.txt", "ctl\u263A.txt", ""},
        {"twin.doc", "twin.doc", ""},
        {"Twin.doc", win ? "" : "Twin.doc", "a file of that name comes from the entry twin.doc"},
        {"name", "name", ""},
        {"name.", win ? "" : "name.", "a file of that name comes from the entry name"},
        {"name..", win ? "" : "name..", "a file of that name comes from the entry name"},
        {"clash", "clash", ""},
        {"clash/inner.txt", "", "the entry clash is a file where its folder clash goes"},
        {"folder/", "folder", ""},
        {"folder", "", "a folder of that name comes from the entry folder/"},
        {"dup.doc", "dup.doc", ""},
        {"dup.doc", "", "a file of that name comes from the entry dup.doc"},
        {"//double/lead.txt", win ? "" : "double/lead.txt", "nothing is left of its path"},
        {"sub/" + longest, "sub/" + longest, ""},
        {"sub/" + longest + "L", "", "more than the 255"},
        {"z.doc", "z.doc", ""},
    };
    // The writer takes neither a control character nor two entries of one
    // name: they are written under stand-ins and renamed in the archive.
    // (The ZIP reader refuses a whole archive with a control character in a
    // name marked as UTF-8.)
    const std::vector<std::pair<std::string, std::string>> renames = {{"ctl#.txt", "ctl\x01.txt"},
                                                                      {"dup.dox", "dup.doc"}};
    std::vector<testzip::Entry> entries;
    std::vector<std::string> failing;
    bool dupSeen = false;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string name = cases[i].entry;
        if (name == "ctl\x01.txt")
            name = "ctl#.txt";
        // std::exchange returns the old value and sets the flag, so the first dup.doc keeps its
        // name and the second becomes dup.dox. The flag is touched for this name alone, because
        // the left side is tested first.
        if (name == "dup.doc" && std::exchange(dupSeen, true))
            name = "dup.dox";
        // Each file holds the number of its row, so an entry that overwrote an earlier one would
        // be noticed by its content.
        entries.push_back({name, cases[i].entry.back() == '/' ? "" : "entry " + std::to_string(i)});
        if (cases[i].written.empty())
            failing.push_back(cases[i].entry);
    }
    const std::string zip = dir("S2-1.zip");
    writeFile(zip, testzip::withNames(testzip::bytes(entries), renames));
    testing::internal::CaptureStdout();
    archive::Unpacked unpacked;
    // An exception becomes a test failure here, so that the capture of the output is ended in
    // either case.
    try {
        unpacked = archive::unzip(zip);
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    // The failures must come in the order of the archive, with none missing and none added.
    EXPECT_EQ(entriesOf(unpacked.notWritten), failing);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        if (c.written.empty())
            continue;
        if (c.entry.back() == '/')
            EXPECT_TRUE(QFileInfo(QString::fromStdString(dir("S2-1/" + c.written))).isDir()) << c.entry;
        else
            EXPECT_EQ(readFile(dir("S2-1/" + c.written)), "entry " + std::to_string(i)) << c.entry;
    }
    for (const auto &f : unpacked.notWritten) {
        const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case &k) {
            // The test for an empty path is needed because dup.doc is in the table twice, once
            // written and once failing.
            return k.entry == f.entry && k.written.empty() && f.cause.find(k.cause) != std::string::npos;
        });
        EXPECT_NE(c, std::end(cases)) << f.entry << ": " << f.cause;
        // Each failure is also printed, with the archive's path, the entry and the full cause.
        EXPECT_NE(printed.find("Not extracted from " + zip + ": " + f.entry + ": " + f.cause), std::string::npos)
            << printed;
    }
    // No temporary file stayed beside what was written.
    EXPECT_FALSE(listing(dir("S2-1")).join("|").contains("__ZRK")) << listing(dir("S2-1")).join("|").toStdString();
    EXPECT_FALSE(listing(dir("S2-1/sub")).join("|").contains("__ZRK"));
}

// The opening says which entries were not written, in one bounded line,
// and opens what was.
TEST_F(ArchiveTest, EntriesNotWrittenAreNamedAndTheRestOpens)
{
    const std::string zip = dir("S2-2.zip");
    // Two entries called a.doc result from the renaming; the first one is kept and opened, the
    // second is reported.
    writeFile(zip, testzip::withNames(testzip::bytes({{"a.doc", "first"}, {"a.dox", "second"}}), {{"a.dox", "a.doc"}}));
    testing::internal::CaptureStdout();
    const docopen::OpenOutcome outcome =
        veltraneutil::unzip_open(zip, [this](const std::string &t) { messages.push_back(t); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{pathCall(dir("S2-2/a.doc"))});
    EXPECT_EQ(readFile(dir("S2-2/a.doc")), "first");
    // The next check reads element 0, so the test has to stop here if the list is empty.
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0],
              "1 entry of S2-2.zip was not written: a.doc (a file of that name comes from the entry a.doc"
                  + std::string(archive::WINDOWS_PATHS ? " (Windows reads names in any letter case as one)" : "")
                  + ")");

    std::vector<archive::EntryFailure> many;
    // Seven failures are made: the first has a name of 300 letters, the second a cause of 400, and
    // the others are short, from "ccc" to "ggg".
    for (int i = 0; i < 7; ++i)
        many.push_back({std::string(i == 0 ? 300 : 3, char('a' + i)), std::string(i == 1 ? 400 : 5, 'c')});
    const std::string text = archive::notWrittenText("big.zip", many);
    // Searching backwards from position 0 can match at the start alone, so this tests what the
    // text begins with.
    EXPECT_EQ(text.rfind("7 entries of big.zip were not written: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 12), "; and 2 more") << text;
    // The long name is cut to 80 letters and an ellipsis. Five entries are named, a to e, and the
    // remaining two appear as a number, so "fff" must not occur.
    EXPECT_NE(text.find(std::string(80, 'a') + "\u2026 (ccccc)"), std::string::npos) << text;
    EXPECT_NE(text.find("eee (ccccc)"), std::string::npos) << text;
    EXPECT_EQ(text.find("fff"), std::string::npos) << text;
    EXPECT_LT(text.size(), 800u);
    // Without failures the text is empty, not a sentence about 0 entries.
    EXPECT_EQ(archive::notWrittenText("none.zip", {}), "");
}
