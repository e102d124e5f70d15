// libFuzzer target for the workbook reader: a ZIP is read as a workbook;
// anything else as a worksheet part and as a shared strings part, where the
// fuzzer reaches the XML handling without first having to build a ZIP.
//   scripts/fuzz.sh (builds it with clang into build-fuzz and runs it)
// The reader's tests run it too, on every input of fuzz/corpus/xlsx
// (tests/xlsx/test_xlsxcorpus.cpp).
#include "xlsx/sharedstrings.h"
#include "xlsx/sheetreader.h"
#include "xlsx/workbook.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // Small bounds, so that each one is met within the fuzzer's inputs.
    xlsx::Bounds bounds;
    bounds.partBytes = 1 << 20;
    bounds.totalBytes = 2 << 20;
    bounds.maxRows = 1000;
    bounds.maxCellChars = 1000;
    bounds.maxStrings = 1000;
    bounds.maxCells = 5000;
    try {
        if (bytes.startsWith("PK")) {
            const xlsx::Sheet sheet = xlsx::readFirstSheet(bytes, bounds);
            for (const xlsx::Row &row : sheet.rows) {
                if (row.number < 1 || row.number > bounds.maxRows || row.cells.isEmpty())
                    std::abort();
            }
            return 0;
        }
        const QVector<QString> strings = xlsx::readSharedStrings(bytes, QStringLiteral("strings"), bounds);
        for (const QString &s : strings) {
            if (s.size() > bounds.maxCellChars)
                std::abort();
        }
    } catch (const xlsx::XlsxError &) {
    }
    try {
        const QVector<xlsx::Row> rows =
            xlsx::readSheetRows(bytes, QStringLiteral("sheet"), {QStringLiteral("a")}, bounds);
        for (const xlsx::Row &row : rows) {
            for (const xlsx::Cell &cell : row.cells) {
                if (cell.column < 0 || cell.column >= bounds.maxColumns || cell.text.size() > bounds.maxCellChars)
                    std::abort();
            }
        }
    } catch (const xlsx::XlsxError &) {
    }
    return 0;
}
