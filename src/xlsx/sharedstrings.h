#pragma once
#include "xlsx/xlsxbounds.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace xlsx {

// The workbook's table of shared strings: each item's text, its runs joined,
// without the phonetic guides that some writers add.
QVector<QString> readSharedStrings(const QByteArray &part, const QString &name, const Bounds &bounds);

class XmlPart;
// The text of a cell's inline string (its <is> element, just begun).
QString inlineText(XmlPart &xml, const Bounds &bounds);

} // namespace xlsx
