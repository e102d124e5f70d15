/*
 * Checks how file names are sorted into kinds, what is told when a file is not opened, and which
 * names count as system litter. The tests pass plain names and need no files on disk. The kinds
 * come from a table of names with the expected kind and label, and some names are then tried again
 * under a Turkish locale.
 */
#include "turkishlocale.h"
#include "docs/dockinds.h"

#include <gtest/gtest.h>

namespace {

using dockinds::Kind;

// The last extension decides, without regard to letter case and after trailing dots and blanks are
// dropped: "x.exe. . " is a program, "x.exe.pdf" a document. A colon or a line break in the name
// makes the kind Unknown, even where the name ends in .pdf.
TEST(DocKinds, DocumentsAndTextOpenWhatCouldRunCodeNever)
{
    struct Case {
        // The name with \xAE is split into two literals because the f and d after it are hex
        // digits and would be read as part of the escape.
        const char *name;
        Kind kind;
        // Runnable labels carry their article, since the reason for not opening begins with the
        // label. Unknown has an empty one.
        const char *label;
    } const cases[] = {
        {"S2-2400001.docx", Kind::Document, "Word document"},
        {"Report.PDF", Kind::Document, "PDF document"},
        {"cr.rtf", Kind::Document, "RTF document"},
        {"a.odt", Kind::Document, "OpenDocument text"},
        {"a.ods", Kind::Document, "OpenDocument spreadsheet"},
        {"a.odp", Kind::Document, "OpenDocument presentation"},
        {"notes.txt", Kind::Text, "text file"},
        {"run.log", Kind::Text, "text file"},
        {"table.csv", Kind::Text, "CSV table"},
        {"README.md", Kind::Text, "Markdown text"},
        {"tree.xml", Kind::Text, "XML file"},
        {"data.json", Kind::Text, "JSON file"},
        {"figure.png", Kind::Image, "image"},
        {"photo.JPG", Kind::Image, "image"},
        {"index.htm", Kind::WebPage, "web page"},
        {"S2-2400001.zip", Kind::Archive, "archive"},
        // Of no known kind: not opened either.
        {"README", Kind::Unknown, ""},
        {"drawing.svg", Kind::Unknown, ""},
        {"x.", Kind::Unknown, ""},
        // What could run code, in any letter case.
        {"setup.exe", Kind::Runnable, "a program"},
        {"SETUP.EXE", Kind::Runnable, "a program"},
        {"x.com", Kind::Runnable, "a program"},
        {"x.scr", Kind::Runnable, "a program"},
        {"x.pif", Kind::Runnable, "a program"},
        {"x.cpl", Kind::Runnable, "a program"},
        {"x.jar", Kind::Runnable, "a program"},
        {"x.app", Kind::Runnable, "a program"},
        {"x.AppImage", Kind::Runnable, "a program"},
        {"x.run", Kind::Runnable, "a program"},
        {"x.msi", Kind::Runnable, "an installer"},
        {"x.bat", Kind::Runnable, "a script"},
        {"x.cmd", Kind::Runnable, "a script"},
        {"x.ps1", Kind::Runnable, "a script"},
        {"x.vbs", Kind::Runnable, "a script"},
        {"x.js", Kind::Runnable, "a script"},
        {"x.hta", Kind::Runnable, "a script"},
        {"x.wsf", Kind::Runnable, "a script"},
        {"x.sh", Kind::Runnable, "a script"},
        {"x.py", Kind::Runnable, "a script"},
        {"x.lnk", Kind::Runnable, "a shortcut"},
        {"x.desktop", Kind::Runnable, "a shortcut"},
        {"x.url", Kind::Runnable, "a shortcut"},
        {"x.iso", Kind::Runnable, "a disk image"},
        {"x.reg", Kind::Runnable, "a settings file"},
        {"S2-2400001.docm", Kind::Runnable, "an Office file with macros"},
        // Names that look like documents.
        {"S2-2400001.pdf.exe", Kind::Runnable, "a program"},
        {"x.exe.", Kind::Runnable, "a program"},   // Windows drops trailing dots
        {"x.exe ", Kind::Runnable, "a program"},   // and blanks
        {"x.exe. . ", Kind::Runnable, "a program"},
        {"x\xE2\x80\xAE" "fdp.exe", Kind::Runnable, "a program"},  // shown right to left as "xexe.pdf"
        {"x.exe:.pdf", Kind::Unknown, ""},    // a stream of x.exe on Windows
        {"x.pdf::$DATA", Kind::Unknown, ""},
        {"x.exe\n.pdf", Kind::Unknown, ""},
        {"x.exe.pdf", Kind::Document, "PDF document"},  // the last extension is what any system reads
        // Paths: the last part counts, after either separator.
        {"/ftp/a.exe/notes.txt", Kind::Text, "text file"},
        {"C:\\cache\\b.pdf\\setup.exe", Kind::Runnable, "a program"},
    };
    for (const Case &c : cases) {
        const dockinds::DocKind kind = dockinds::kindOf(c.name);
        // The name is printed on failure, and EXPECT lets the loop go on, so one run shows all the
        // entries that went wrong.
        EXPECT_EQ(kind.kind, c.kind) << c.name;
        EXPECT_EQ(kind.label, c.label) << c.name;
        // Derived from the expected kind, not from the result, so opens() is checked on its own.
        // Archive, Runnable and Unknown give false.
        const bool opens = c.kind == Kind::Document || c.kind == Kind::Text || c.kind == Kind::Image
            || c.kind == Kind::WebPage;
        EXPECT_EQ(kind.opens(), opens) << c.name;
    }
    // Extensions in capitals read the same under a locale whose lower case
    // of "I" is not "i".
    testsupport::TurkishLocale turkish;
    // Where the Turkish locale can not be set, this part is passed over and the test rests on the
    // table above.
    if (turkish.failure().empty()) {
        for (const auto &[name, want] : {std::pair<const char *, Kind>{"SETUP.EXE", Kind::Runnable},
                                         {"S2-2400001.ZIP", Kind::Archive}, {"RUN.PIF", Kind::Runnable},
                                         {"NOTES.TXT", Kind::Text}, {"MACRO.XLSM", Kind::Runnable}})
            EXPECT_EQ(dockinds::kindOf(name).kind, want) << name << " in Turkish";
    }
}

// A runnable file's reason is its label followed by "could run code", so a changed label changes
// this text too.
TEST(DocKinds, WhyAFileIsNotOpened)
{
    EXPECT_EQ(dockinds::notOpenedReason(dockinds::kindOf("setup.exe")), "a program could run code");
    EXPECT_EQ(dockinds::notOpenedReason(dockinds::kindOf("x.docm")), "an Office file with macros could run code");
    // An archive of another format gets a reason of its own, apart from the one for an unknown
    // kind.
    EXPECT_EQ(dockinds::notOpenedReason(dockinds::kindOf("x.7z")), "only ZIP archives are unpacked");
    EXPECT_EQ(dockinds::notOpenedReason(dockinds::kindOf("README")), "its kind is unknown");
}

TEST(DocKinds, SystemLitter)
{
    // Fixed names match in any letter case, as "__macosx" and "THUMBS.DB" show, while "._" counts
    // as a prefix and is litter even with nothing after it. The name "Icon" needs its carriage
    // return.
    for (const char *name : {"__MACOSX", "__macosx", "._S2-2400001.docx", "._", ".DS_Store", "Thumbs.db",
                             "THUMBS.DB", "desktop.ini", "Desktop.ini", "Icon\r"})
        EXPECT_TRUE(dockinds::isSystemLitter(name)) << name;
    // Near misses that must stay visible: one underscore instead of two, an underscore or a dot
    // without the other, "Icon" without the carriage return, and a litter name with a further
    // extension.
    for (const char *name : {"S2-2400001.docx", "_MACOSX", "_S2.docx", ".gitignore", "Icon", "desktop.ini.txt"})
        EXPECT_FALSE(dockinds::isSystemLitter(name)) << name;
}

} // namespace
