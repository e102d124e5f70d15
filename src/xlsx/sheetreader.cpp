/*
 * Turns the XML of one worksheet part into rows of cells that have a text. readSheetRows walks the
 * rows and their cells and works out the positions, then a CellReader picks the text by the cell's
 * type. Both pull from the same XmlPart in one forward pass, so an element's attributes must be
 * read before its content. The bounds are checked along the way, which stops an oversized sheet
 * before the rest of it is parsed.
 */
#include "xlsx/sheetreader.h"

#include "xlsx/sharedstrings.h"
#include "xlsx/xmlpart.h"

namespace xlsx {

namespace {

// Numbers as the spreadsheet shows them in a general cell: 8.3, not
// 8.3000000000000007 as the writer stored its double.
QString numberText(const QString &value)
{
    // A value that does not parse, the empty one included, comes back unchanged, so an empty cell
    // stays empty.
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : value;
}

struct CellReader {
    XmlPart &xml;
    const QVector<QString> &strings;
    const Bounds &bounds;

    // The cell just begun; its text may be empty.
    Cell read(int column)
    {
        const QXmlStreamReader &x = xml.xml();
        const QString type = attribute(x, QStringLiteral("t"));
        Cell cell;
        cell.column = column;
        QString value;
        // Each branch has to consume its child up to the end, so that the next start seen is again
        // a direct child of the cell.
        while (xml.nextStartWithin(QStringLiteral("c"))) {
            const QStringRef name = x.name();
            if (name == QLatin1String("v"))
                value = xml.text(bounds.maxCellChars);
            else if (name == QLatin1String("is"))
                value = inlineText(xml, bounds);
            else
                xml.skip();
        }
        if (type == QLatin1String("s")) {
            if (value.trimmed().isEmpty())
                return cell;
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            // With 5 strings the indexes 0 to 4 pass. fail() does not return, so the lookup below
            // gets a valid index.
            if (!ok || index < 0 || index >= strings.size())
                xml.fail("names shared string " + value.toStdString() + " of " + std::to_string(strings.size()));
            cell.text = strings.at(index);
        } else if (type == QLatin1String("b")) {
            cell.text = value.isEmpty() ? QString() : value == QLatin1String("0") ? QStringLiteral("FALSE")
                                                                                  : QStringLiteral("TRUE");
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            cell.text = numberText(value);
        } else {
            cell.text = value; // "str", "inlineStr", "e", "d"
        }
        return cell;
    }
};

} // namespace

// Reads the letters as base 26 with digits 1 to 26, up to the first other character. For "AB12", A
// gives 1, B gives 1 * 26 + 2 = 28, and less 1 that is 27.
int columnOfReference(const QString &reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const ushort u = c.unicode();
        const ushort upper = (u >= 'a' && u <= 'z') ? ushort(u - 32) : u;
        if (upper < 'A' || upper > 'Z')
            break;
        if (++letters > 4)
            return -1; // past any spreadsheet's last column; keeps the sum small
        column = column * 26 + (upper - 'A' + 1);
    }
    return letters == 0 ? -1 : column - 1;
}

QVector<Row> readSheetRows(const QByteArray &part, const QString &name, const QVector<QString> &strings,
                           const Bounds &bounds)
{
    XmlPart xml(part, name);
    CellReader cells{xml, strings, bounds};
    const QXmlStreamReader &x = xml.xml();
    QVector<Row> rows;
    int rowElements = 0;
    int lastNumber = 0;
    int cellCount = 0;
    while (xml.nextStart()) {
        if (x.name() != QLatin1String("row"))
            continue;
        const QString r = attribute(x, QStringLiteral("r"));
        bool ok = true;
        // A row without a number follows the one before it: after row 5 comes 6, and a first row
        // is 1.
        const int number = r.isEmpty() ? lastNumber + 1 : r.toInt(&ok);
        if (!ok || number < 1)
            xml.fail("has a row numbered \"" + r.left(20).toStdString() + "\"");
        // Row numbers may repeat, so the elements are counted as well; the number alone would not
        // limit them.
        if (number > bounds.maxRows || ++rowElements > bounds.maxRows)
            xml.fail("has more than " + std::to_string(bounds.maxRows) + " rows");
        lastNumber = number;
        Row row;
        row.number = number;
        int lastColumn = -1;
        while (xml.nextStartWithin(QStringLiteral("row"))) {
            if (x.name() != QLatin1String("c")) {
                xml.skip();
                continue;
            }
            const QString ref = attribute(x, QStringLiteral("r"));
            // A cell without a reference takes the next column: after C1, which is column 2, it
            // gets 3.
            const int column = ref.isEmpty() ? lastColumn + 1 : columnOfReference(ref);
            if (column < 0 || column >= bounds.maxColumns)
                xml.fail("has a cell \"" + ref.left(20).toStdString() + "\" outside the sheet's columns");
            // Set before an empty cell is dropped, because that cell still takes up its column.
            lastColumn = column;
            Cell cell = cells.read(column);
            if (cell.text.isEmpty())
                continue;
            if (++cellCount > bounds.maxCells)
                xml.fail("has more than " + std::to_string(bounds.maxCells) + " cells");
            row.cells.append(std::move(cell));
        }
        if (!row.cells.isEmpty())
            rows.append(std::move(row));
    }
    return rows;
}

} // namespace xlsx
