#pragma once
#include <QString>

namespace xlsx {

// The part that a relationship's target names: relative to the folder of the
// part whose relationships hold it ("worksheets/sheet1.xml" of
// "xl/workbook.xml"), or from the package's root when it begins with "/".
// Empty when it would climb out of the package.
QString resolvePart(const QString &sourcePart, const QString &target);

// "xl/_rels/workbook.xml.rels" of "xl/workbook.xml".
QString relationshipsPart(const QString &sourcePart);

} // namespace xlsx
