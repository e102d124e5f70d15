/*
 * Finds the first worksheet of a workbook and reads it into a Sheet. The path runs from the
 * package's relationships to the workbook part, from its first sheet element to a relation id, and
 * from that id to the worksheet part. The shared strings must be loaded before the rows, since
 * cells refer to them by index. One ZipParts serves the whole run, so its total of decompressed
 * bytes covers every part read here.
 */
#include "xlsx/workbook.h"

#include "xlsx/partpaths.h"
#include "xlsx/sharedstrings.h"
#include "xlsx/sheetreader.h"
#include "xlsx/xmlpart.h"
#include "xlsx/zipparts.h"

#include <QFile>

namespace xlsx {

namespace {

// The target is kept as written; resolvePart turns it into a part name, given the part it belongs
// to.
struct Relationship {
    QString type;
    QString target;
};

// A missing relationships part gives an empty list, not an error, so the callers can fall back or
// name the cause themselves.
QVector<Relationship> readRelationships(ZipParts &zip, const QString &part)
{
    QVector<Relationship> out;
    if (!zip.has(part))
        return out;
    XmlPart xml(zip.read(part), part);
    while (xml.nextStart()) {
        if (xml.xml().name() != QLatin1String("Relationship"))
            continue;
        // An external target lies outside the package and names no part of the ZIP.
        if (attribute(xml.xml(), QStringLiteral("TargetMode")) == QLatin1String("External"))
            continue;
        out.append({attribute(xml.xml(), QStringLiteral("Type")), attribute(xml.xml(), QStringLiteral("Target"))});
    }
    return out;
}

QVector<Relationship> readRelationshipsById(ZipParts &zip, const QString &part, const QString &id)
{
    QVector<Relationship> out;
    if (!zip.has(part))
        return out;
    XmlPart xml(zip.read(part), part);
    while (xml.nextStart()) {
        if (xml.xml().name() == QLatin1String("Relationship") && attribute(xml.xml(), QStringLiteral("Id")) == id)
            out.append({attribute(xml.xml(), QStringLiteral("Type")), attribute(xml.xml(), QStringLiteral("Target"))});
    }
    return out;
}

// Types end alike in the transitional and the strict vocabularies.
QString targetOfType(const QVector<Relationship> &rels, const QString &sourcePart, const char *typeEnd)
{
    for (const Relationship &r : rels) {
        // The slash that callers put before the type's last word keeps a longer word with the same
        // ending from matching. The first match wins.
        if (r.type.endsWith(QLatin1String(typeEnd)))
            return resolvePart(sourcePart, r.target);
    }
    return QString();
}

// The workbook part's name: where the package's relationships point, or
// where every writer puts it.
QString workbookPart(ZipParts &zip)
{
    const QString found = targetOfType(readRelationships(zip, QStringLiteral("_rels/.rels")), QString(),
                                       "/officeDocument");
    return found.isEmpty() ? QStringLiteral("xl/workbook.xml") : found;
}

struct FirstSheet {
    QString name;
    QString relationId;
};

FirstSheet firstSheetOf(ZipParts &zip, const QString &part)
{
    XmlPart xml(zip.read(part), part);
    while (xml.nextStart()) {
        // The attribute is matched by its local name, so "id" finds r:id but not sheetId, which is
        // a different number.
        if (xml.xml().name() == QLatin1String("sheet"))
            return {attribute(xml.xml(), QStringLiteral("name")), attribute(xml.xml(), QStringLiteral("id"))};
    }
    throw XlsxError("the workbook has no sheet");
}

} // namespace

Sheet readFirstSheet(const QByteArray &workbook, const Bounds &bounds)
{
    ZipParts zip(workbook, bounds);
    const QString book = workbookPart(zip);
    // Checked before reading, so that a ZIP of another sort is reported as no workbook and not as
    // one with a missing part.
    if (book.isEmpty() || !zip.has(book))
        throw XlsxError("not a workbook: it has no workbook part");
    const FirstSheet first = firstSheetOf(zip, book);
    const QString rels = relationshipsPart(book);
    QString sheetPart;
    for (const Relationship &r : readRelationshipsById(zip, rels, first.relationId))
        sheetPart = resolvePart(book, r.target);
    if (sheetPart.isEmpty())
        throw XlsxError("the workbook's first sheet \"" + first.name.toStdString() + "\" has no part");
    // This reads the relationships part a second time, and its bytes count again towards the
    // total.
    const QString stringsPart = targetOfType(readRelationships(zip, rels), book, "/sharedStrings");
    QVector<QString> strings;
    // A workbook may have no shared strings. The table then stays empty, and a cell that names a
    // string in it raises an error.
    if (!stringsPart.isEmpty() && zip.has(stringsPart))
        strings = readSharedStrings(zip.read(stringsPart), stringsPart, bounds);
    Sheet sheet;
    sheet.name = first.name;
    sheet.rows = readSheetRows(zip.read(sheetPart), sheetPart, strings, bounds);
    return sheet;
}

Sheet readFirstSheetFile(const QString &path, const Bounds &bounds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw XlsxError("can not open " + path.toStdString() + " (" + file.errorString().toStdString() + ")");
    // The size is compared before readAll, so a file past the bound takes no memory. The shift
    // turns bytes into MiB: 167772160 >> 20 is 160.
    if (file.size() > bounds.totalBytes)
        throw XlsxError(path.toStdString() + " is larger than " + std::to_string(bounds.totalBytes >> 20) + " MiB");
    return readFirstSheet(file.readAll(), bounds);
}

} // namespace xlsx
