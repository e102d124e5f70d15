// Damaged and hostile workbooks: each refused with its cause, none read
// past a bound.
#include "workbookwriter.h"
#include "xlsx/sharedstrings.h"
#include "xlsx/sheetreader.h"
#include "xlsx/workbook.h"
#include "zipwriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray fixtureBytes(const char *name)
{
    QFile f(QStringLiteral(XLSX_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

std::string errorOf(const QByteArray &workbook, const xlsx::Bounds &bounds = xlsx::Bounds())
{
    try {
        xlsx::readFirstSheet(workbook, bounds);
    } catch (const xlsx::XlsxError &e) {
        return e.what();
    }
    return "(read)";
}

std::string sheetErrorOf(const std::string &sheetData)
{
    const std::string xml =
        R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
        sheetData + "</sheetData></worksheet>";
    try {
        xlsx::readSheetRows(QByteArray::fromStdString(xml), QStringLiteral("xl/worksheets/sheet1.xml"), {},
                            xlsx::Bounds());
    } catch (const xlsx::XlsxError &e) {
        return e.what();
    }
    return "(read)";
}

} // namespace

TEST(WorkbookBounds, RefusesDamagedWorkbooksWithTheirCause)
{
    const QByteArray good = fixtureBytes("tdoclist.xlsx");
    xlsx::Bounds smallPart;
    smallPart.partBytes = 1000;
    xlsx::Bounds smallTotal;
    smallTotal.totalBytes = 3000;
    const struct {
        const char *what;
        QByteArray workbook;
        xlsx::Bounds bounds;
        std::string error;
    } cases[] = {
        {"no ZIP", "TDoc,Title\n", {}, "not a workbook: the ZIP archive can not be read (Not a zip archive)"},
        {"truncated", good.left(good.size() / 2), {}, "not a workbook: the ZIP archive can not be read (Not a zip archive)"},
        {"a ZIP of no workbook", QByteArray::fromStdString(testzip::bytes({{"a.txt", "x"}})), {},
         "not a workbook: it has no workbook part"},
        {"a part past its bound", good, smallPart, "part xl/sharedStrings.xml decompresses to more than 1000 bytes"},
        {"parts past the total", good, smallTotal, "the workbook's parts decompress to more than 3000 bytes"},
        {"a million empty rows", QByteArray::fromStdString(testxlsx::emptyRowsWorkbook({"TDoc", "Title"}, 1000000)),
         {}, "part xl/worksheets/sheet1.xml has more than 100000 rows"},
        {"a cell too long", QByteArray::fromStdString(testxlsx::inlineWorkbook({{std::string(40000, 'x')}})), {},
         "part xl/worksheets/sheet1.xml holds a text longer than 32767 characters"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.workbook, c.bounds), c.error) << c.what;
}

TEST(WorkbookBounds, RefusesHostileSheets)
{
    const struct {
        const char *what;
        std::string sheetData;
        std::string error;
    } cases[] = {
        {"malformed", "<row><c>", "is no well-formed XML (Opening and ending tag mismatch., line 1)"},
        {"a string the table lacks", R"(<row><c t="s"><v>3</v></c></row>)", "names shared string 3 of 0"},
        {"a column past the last", R"(<row><c r="XFE1"><v>1</v></c></row>)", "has a cell \"XFE1\" outside the sheet's columns"},
        {"a row number past the bound", R"(<row r="1000000"><c><v>1</v></c></row>)", "has more than 100000 rows"},
        {"a row number of no number", R"(<row r="x"/>)", "has a row numbered \"x\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sheetErrorOf(c.sheetData), "part xl/worksheets/sheet1.xml " + c.error) << c.what;
}

// Counts that cost memory beyond their bytes: many tiny strings and cells.
TEST(WorkbookBounds, RefusesMoreStringsOrCellsThanItKeeps)
{
    xlsx::Bounds few;
    few.maxStrings = 3;
    few.maxCells = 3;
    std::string strings = "<sst>";
    for (int i = 0; i < 4; ++i)
        strings += "<si><t>x</t></si>";
    try {
        xlsx::readSharedStrings(QByteArray::fromStdString(strings + "</sst>"), "xl/sharedStrings.xml", few);
        FAIL() << "read";
    } catch (const xlsx::XlsxError &e) {
        EXPECT_STREQ(e.what(), "part xl/sharedStrings.xml has more than 3 strings");
    }
    try {
        // Empty cells do not count.
        xlsx::readSheetRows("<sheetData><row><c/><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c>"
                            "<c><v>4</v></c></row></sheetData>",
                            "s.xml", {}, few);
        FAIL() << "read";
    } catch (const xlsx::XlsxError &e) {
        EXPECT_STREQ(e.what(), "part s.xml has more than 3 cells");
    }
}

// Entity declarations are where XML bombs live; no writer puts one in a
// workbook.
TEST(WorkbookBounds, RefusesDocumentTypeDeclarations)
{
    const std::string xml = R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)"
                            R"(<worksheet><sheetData><row><c t="str"><v>&b;</v></c></row></sheetData></worksheet>)";
    try {
        xlsx::readSheetRows(QByteArray::fromStdString(xml), QStringLiteral("s.xml"), {}, xlsx::Bounds());
        FAIL() << "read";
    } catch (const xlsx::XlsxError &e) {
        EXPECT_STREQ(e.what(), "part s.xml has a document type declaration");
    }
}

// A gigabyte of shared strings in a ZIP of a megabyte: stopped where the
// part's bound is, not read to its end.
TEST(WorkbookBounds, StopsAZipBombAtThePartBound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TDoc_List_bomb.xlsx"));
    testxlsx::writeBombWorkbook(path.toStdString(), 1LL << 30);
    EXPECT_LT(QFileInfo(path).size(), 16 << 20);
    try {
        xlsx::readFirstSheetFile(path);
        FAIL() << "read";
    } catch (const xlsx::XlsxError &e) {
        EXPECT_STREQ(e.what(), "part xl/sharedStrings.xml decompresses to more than 64 MiB");
    }
}
