/*
 * Works on part names as plain strings, without looking into the package: one function resolves a
 * relationship's target, the other names the part holding a part's relationships.
 */
#include "xlsx/partpaths.h"

#include <QStringList>

namespace xlsx {

QString resolvePart(const QString &sourcePart, const QString &target)
{
    QStringList parts;
    QString rest = target;
    if (target.startsWith(QLatin1Char('/'))) {
        rest = target.mid(1);
    } else {
        parts = sourcePart.split(QLatin1Char('/'));
        // Drop the file name: from "xl/workbook.xml", "../a.xml" starts at "xl" and gives "a.xml".
        parts.removeLast();
    }
    for (const QString &segment : rest.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
        } else {
            parts.append(segment);
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString relationshipsPart(const QString &sourcePart)
{
    // Without a slash this is -1, so "a.xml" gives "_rels/a.xml.rels".
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    return sourcePart.left(slash + 1) + QLatin1String("_rels/") + sourcePart.mid(slash + 1) +
           QLatin1String(".rels");
}

} // namespace xlsx
