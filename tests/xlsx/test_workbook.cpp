// Workbooks written by spreadsheet writers, read as lines of cells.
#include "sheetlines.h"
#include "xlsx/partpaths.h"
#include "xlsx/sheetreader.h"
#include "xlsx/workbook.h"

#include <gtest/gtest.h>

#include <QByteArray>

using Lines = std::vector<std::string>;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(XLSX_FIXTURES "/") + QLatin1String(name);
}

} // namespace

// Shared strings, as Excel keeps texts; numbers in their shortest form.
TEST(Workbook, ReadsSharedStringsAndNumbers)
{
    const xlsx::Sheet sheet = xlsx::readFirstSheetFile(fixture("tdoclist.xlsx"));
    EXPECT_EQ(sheet.name, "TDoc_List");
    const Lines expected = {
        "1: A=TDoc | B=Title | C=Source | D=Type | E=For | F=Agenda item | G=Agenda item description | "
        "H=TDoc Status | I=Is revision of | J=Revised to",
        "2: A=S2-2400001 | B=Satellite access for 5GS & EPS | C=Nokia, Nokia Shanghai Bell | D=pCR | E=Approval | "
        "F=8.3 | G=Study on satellite | H=revised | J=S2-2400004",
        "3: A=S2-2400002 | B=Análisis de la itinerancia | C=Ericsson | D=CR | E=Agreement | F=8.10 | G=Roaming | "
        "H=agreed",
        "4: A=S2-2400003 | B=Network slicing, phase 3 | C=Huawei, HiSilicon | D=discussion | E=Information | F=9 | "
        "G=Slicing | H=noted",
        "5: A=S2-2400004 | B=Satellite access for 5GS & EPS | C=Nokia, Nokia Shanghai Bell | D=pCR | E=Approval | "
        "F=8.3 | G=Study on satellite | H=approved | I=S2-2400001",
        "6: A=S2-2400005 | B=Timers | C=Qualcomm | D=CR | E=Agreement | F=8.3",
    };
    EXPECT_EQ(sheetLines(sheet), expected);
}

// Inline strings, gaps in rows and columns, and only the first sheet.
TEST(Workbook, ReadsInlineStringsOfTheFirstSheetOnly)
{
    const xlsx::Sheet sheet = xlsx::readFirstSheetFile(fixture("twosheets.xlsx"));
    EXPECT_EQ(sheet.name, "First");
    EXPECT_EQ(sheetLines(sheet), (Lines{"1: A=one | C=three", "3: B=below | C=42"}));
}

// What no spreadsheet program writes but the format allows: rich text runs
// with phonetic guides, cells and rows without references, booleans.
TEST(Workbook, ReadsRunsAndCellsWithoutReferences)
{
    const std::string sheet =
        R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row><c t="inlineStr"><is><r><t>Sat</t></r><r><t xml:space="preserve">ellite </t></r><rPh><t>x</t></rPh></is></c>)"
        R"(<c t="b"><v>1</v></c><c><v>1.50</v></c></row><row/><row><c r="AA3" t="str"><v>=sum</v></c></row>)"
        R"(</sheetData></worksheet>)";
    const QVector<xlsx::Row> rows =
        xlsx::readSheetRows(QByteArray::fromStdString(sheet), QStringLiteral("sheet.xml"), {}, xlsx::Bounds());
    xlsx::Sheet s;
    s.rows = rows;
    EXPECT_EQ(sheetLines(s), (Lines{"1: A=Satellite  | B=TRUE | C=1.5", "3: AA==sum"}));
}

TEST(Workbook, ColumnReferencesAndPartPaths)
{
    EXPECT_EQ(xlsx::columnOfReference("A1"), 0);
    EXPECT_EQ(xlsx::columnOfReference("ab12"), 27);
    EXPECT_EQ(xlsx::columnOfReference("XFD1"), 16383);
    EXPECT_EQ(xlsx::columnOfReference("12"), -1);
    EXPECT_EQ(xlsx::columnOfReference("AAAAA1"), -1);
    EXPECT_EQ(xlsx::resolvePart("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(xlsx::resolvePart("xl/workbook.xml", "/xl/worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(xlsx::resolvePart("xl/workbook.xml", "../docProps/app.xml"), "docProps/app.xml");
    EXPECT_EQ(xlsx::resolvePart("xl/workbook.xml", "../../etc/passwd"), "");
    EXPECT_EQ(xlsx::relationshipsPart("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
}
