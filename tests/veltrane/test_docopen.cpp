/*
 * Checks how the outcomes of opening downloaded files are told to the user and which path reaches
 * the desktop. The first tests build an OpenOutcome by hand, or add several together, and compare
 * the single line that docopen::outcomeText makes of it. The last runs docopen::openFile on real
 * files in a temporary folder while a DesktopRecorder takes the calls meant for the desktop, so
 * the text and the path handed over are checked side by side.
 */
#include "desktoprecorder.h"

#include "veltrane/docopen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using docopen::OpenOutcome;
using Strings = std::vector<std::string>;

// The parameters follow the order in which the tests read the parts in the text, except that bound
// belongs to leftOut. The defaults let a case stop at the last part it needs.
OpenOutcome outcome(std::vector<OpenOutcome::Document> opened, std::vector<OpenOutcome::NotOpened> notOpened = {},
                    std::vector<OpenOutcome::Folder> folders = {}, Strings failures = {}, Strings leftOut = {},
                    int bound = 0, Strings notEntered = {})
{
    OpenOutcome o;
    o.opened = std::move(opened);
    o.notOpened = std::move(notOpened);
    o.folders = std::move(folders);
    o.failures = std::move(failures);
    o.leftOut = std::move(leftOut);
    o.bound = bound;
    o.notEntered = std::move(notEntered);
    return o;
}

// Parts are joined by "; " and names within a part by commas with "and" before the last. A folder
// part that opens the line starts with "The folder", while one behind another part starts with
// "the folder". One left out file reads "file was", two read "files were".
TEST(OpenOutcome, StatusText)
{
    struct Case {
        OpenOutcome outcome;
        const char *text;
    } const cases[] = {
        {outcome({}), "Nothing was opened"},
        {outcome({{"S2-2400001.docx", "Word document"}}), "Opened S2-2400001.docx (Word document)"},
        {outcome({{"a.docx", "Word document"}, {"b.pdf", "PDF document"}}),
         "Opened a.docx (Word document) and b.pdf (PDF document)"},
        {outcome({{"a.docx", "Word document"}, {"b.pdf", "PDF document"}, {"c.txt", "text file"}}),
         "Opened a.docx (Word document), b.pdf (PDF document) and c.txt (text file)"},
        {outcome({}, {{"setup.exe", "a program could run code"}}, {{"Docs", ""}}),
         "setup.exe was not opened: a program could run code; the folder Docs is shown"},
        {outcome({}, {}, {{"S2-2400001", "3 entries"}}), "The folder S2-2400001 is shown (3 entries)"},
        {outcome({{"S2-2400001.docx", "Word document"}}, {}, {{"S2-2400001", "3 entries"}}),
         "Opened S2-2400001.docx (Word document); the folder S2-2400001 is shown (3 entries)"},
        {outcome({{"a.docx", "Word document"}}, {}, {}, {"Can not download: b.doc\n  : HTTP Error 404"}),
         "Opened a.docx (Word document); Can not download: b.doc\n  : HTTP Error 404"},
        {outcome({{"a.doc", "Word document"}}, {}, {}, {}, {"k.doc"}, 10),
         "Opened a.doc (Word document); 1 more selected file was not opened (at most 10 at once): k.doc"},
        {outcome({{"a.doc", "Word document"}}, {}, {}, {}, {"k.doc", "l.doc"}, 10, {"Specs"}),
         "Opened a.doc (Word document); 2 more selected files were not opened (at most 10 at once): k.doc and "
         "l.doc; the selected folder Specs was not entered"},
        {outcome({{"a.doc", "Word document"}}, {}, {}, {}, {}, 0, {"A", "B"}),
         "Opened a.doc (Word document); the selected folders A and B were not entered"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(docopen::outcomeText(c.outcome), c.text);
}

// Adding groups by kind and not by call: both opened files come first, then both refusals, though
// the calls brought them in pairs. Docs arrives twice and is told once.
TEST(OpenOutcome, AddedTogetherInOrderWithEachFolderOnce)
{
    OpenOutcome all;
    all.add(outcome({{"a.docx", "Word document"}}, {{"x.exe", "a program could run code"}}, {{"Docs", ""}}));
    all.add(outcome({{"b.pdf", "PDF document"}}, {{"y.bat", "a script could run code"}}, {{"Docs", ""}}));
    // This one carries only left out names and their bound. The earlier outcomes had a bound of 0,
    // so the sum has to take over the 10 for the text to say "at most 10 at once".
    OpenOutcome notes;
    notes.leftOut = {"k.doc"};
    notes.bound = 10;
    all.add(notes);
    EXPECT_EQ(docopen::outcomeText(all),
              "Opened a.docx (Word document) and b.pdf (PDF document); x.exe was not opened: a program could run "
              "code; y.bat was not opened: a script could run code; the folder Docs is shown; 1 more selected file "
              "was not opened (at most 10 at once): k.doc");
}

// A downloaded file opens by its kind; any other shows its folder.
TEST(OpenFile, ByItsKind)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir("Docs"));
    const std::string folder = tmp.path().toStdString() + "/Docs";
    struct Case {
        // Only the last suffix counts, in either case: S2-2400001.pdf.exe is refused as a program,
        // and notes.TXT opens as a text file.
        std::string name;
        std::string opened;  // what the desktop was handed
        std::string text;
    } const cases[] = {
        {"S2-2400001.docx", folder + "/S2-2400001.docx", "Opened S2-2400001.docx (Word document)"},
        {"notes.TXT", folder + "/notes.TXT", "Opened notes.TXT (text file)"},
        {"S2-2400001.pdf.exe", folder,
         "S2-2400001.pdf.exe was not opened: a program could run code; the folder Docs is shown"},
        {"run.sh", folder, "run.sh was not opened: a script could run code; the folder Docs is shown"},
        {"data.bin", folder, "data.bin was not opened: its kind is unknown; the folder Docs is shown"},
    };
    for (const Case &c : cases) {
        // A new recorder for each case, so that calls() holds nothing from the case before.
        testsupport::DesktopRecorder desktop;
        const std::string file = folder + "/" + c.name;
        // The file is created but stays empty, so its kind can come only from the name.
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_EQ(docopen::outcomeText(docopen::openFile(file)), c.text);
        // Comparing the whole list also shows that the desktop was called just once: for a refused
        // file with its folder, and not with the file as well.
        EXPECT_EQ(desktop.calls(), Strings{"path " + c.opened}) << c.name;
    }

    // The document still exists from the first case above, so what makes openFile throw here is
    // the desktop's failure and not a missing file.
    testsupport::DesktopRecorder refusing;
    refusing.failure = "no program to open it was found";
    EXPECT_THROW(docopen::openFile(folder + "/S2-2400001.docx"), remote::DesktopError);
}

} // namespace
