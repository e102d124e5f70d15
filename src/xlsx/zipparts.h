#pragma once
#include "xlsx/xlsxbounds.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

typedef struct zip zip_t;

namespace xlsx {

// The parts of a workbook's ZIP, held in memory. Each part read counts
// against the bounds as it decompresses, so an entry that claims little and
// inflates to much is stopped at the bound, not after.
class ZipParts {
public:
    // Raises XlsxError when `bytes` is no ZIP archive.
    ZipParts(const QByteArray &bytes, const Bounds &bounds);
    ~ZipParts();
    ZipParts(const ZipParts &) = delete;
    ZipParts &operator=(const ZipParts &) = delete;

    // Part names compare without regard to case, as the package format says.
    bool has(const QString &name) const;
    // The part's bytes; raises XlsxError when it is missing, damaged or past
    // a bound.
    QByteArray read(const QString &name);

private:
    QByteArray m_bytes; // the archive's buffer lives as long as the archive
    zip_t *m_zip = nullptr;
    Bounds m_bounds;
    std::int64_t m_read = 0;
};

} // namespace xlsx
