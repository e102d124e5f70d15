#pragma once
// The first worksheet of an .xlsx workbook, read in memory and bounded:
//   xlsx::Sheet s = xlsx::readFirstSheet(bytes);   // raises xlsx::XlsxError
#include "xlsx/sheet.h"
#include "xlsx/xlsxbounds.h"
#include "xlsx/xlsxerror.h"

#include <QByteArray>
#include <QString>

namespace xlsx {

Sheet readFirstSheet(const QByteArray &workbook, const Bounds &bounds = Bounds());
// The same of a file; a file larger than the bounds' total is refused unread.
Sheet readFirstSheetFile(const QString &path, const Bounds &bounds = Bounds());

} // namespace xlsx
