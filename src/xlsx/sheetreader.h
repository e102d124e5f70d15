#pragma once
#include "xlsx/sheet.h"
#include "xlsx/xlsxbounds.h"

#include <QByteArray>

namespace xlsx {

// The rows of one worksheet part; shared strings are looked up in `strings`.
// Raises XlsxError past the bounds or on a cell that names a string the
// table lacks.
QVector<Row> readSheetRows(const QByteArray &part, const QString &name, const QVector<QString> &strings,
                           const Bounds &bounds);

// 0 for "A1", 27 for "AB12"; -1 when the reference begins with no letter.
int columnOfReference(const QString &reference);

} // namespace xlsx
