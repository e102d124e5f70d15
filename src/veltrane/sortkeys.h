#pragma once
// Keys that put listing texts in the order a reader expects: names with
// numbers by value, dates by time, sizes by bytes.
#include <QString>

namespace sortkeys {

// Case-folded name in which every run of digits compares by its value, so
// that plain text comparison of two keys gives the natural order
// ("s2-2400009" before "s2-2400010", "doc2" before "doc10"). A number sorts
// before any other character at the same place.
QString naturalKey(const QString &name);

// Minutes and seconds since year 0 for "year/month/day hour:minute[:second]"
// (any separators); -1 when the text does not begin with a four-digit year.
qint64 dateKey(const QString &date);

// Bytes for a size text such as "1,5 KB", "12 KB", "3.2 MB" or "900"
// (comma or point as decimal mark, KB/MB/GB/TB in steps of 1024); -1 when
// the text holds no number.
qint64 sizeBytes(const QString &size);

} // namespace sortkeys
