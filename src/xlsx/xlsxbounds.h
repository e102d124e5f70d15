#pragma once
// What reading one workbook may cost. The defaults are far above any
// meeting's document list (a few thousand rows, a few MB) and far below what
// would hurt the machine holding it.
#include <cstdint>

namespace xlsx {

struct Bounds {
    std::int64_t partBytes = 64LL << 20;   // one XML part, decompressed
    std::int64_t totalBytes = 160LL << 20; // every part read, decompressed
    int maxRows = 100000;                  // by row number, empty rows too
    int maxColumns = 16384;                // the spreadsheet's own last column
    int maxCellChars = 32767;              // the spreadsheet's own longest cell
    // Each string and cell kept costs memory beyond its bytes: a part of
    // tiny items within its byte bound would still take hundreds of MB.
    int maxStrings = 1000000;              // items of the shared strings table
    int maxCells = 2000000;                // cells with a text, in all rows
    int maxParts = 10000;                  // entries of the ZIP
};

} // namespace xlsx
