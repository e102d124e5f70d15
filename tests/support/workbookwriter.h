#pragma once
// Small .xlsx workbooks written by hand, for what a spreadsheet program
// never writes: inline strings only, hostile sizes. The everyday fixtures
// are written by a real spreadsheet writer (tests/xlsx/fixtures).
#include <cstdint>
#include <string>
#include <vector>

namespace testxlsx {

using Rows = std::vector<std::vector<std::string>>;

// A workbook of one sheet whose cells are inline strings, with no shared
// strings part.
std::string inlineWorkbook(const Rows &rows);
// The same with every text in a shared strings part, as Excel writes it.
std::string sharedStringsWorkbook(const Rows &rows);
// One whose first row is `header` and which then has `emptyRows` empty rows.
std::string emptyRowsWorkbook(const std::vector<std::string> &header, int emptyRows);
// One whose shared strings part inflates to `inflatedBytes` (written from a
// stream, never held whole); compressed it is a small fraction of that.
void writeBombWorkbook(const std::string &path, std::int64_t inflatedBytes);

} // namespace testxlsx
