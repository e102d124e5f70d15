#pragma once
// A sheet as lines, one per row: "3: A=one | C=three".
#include "xlsx/sheet.h"

#include <QStringList>

#include <string>
#include <vector>

inline std::string columnLetters(int column)
{
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters;
}

inline std::vector<std::string> sheetLines(const xlsx::Sheet &sheet)
{
    std::vector<std::string> lines;
    for (const xlsx::Row &row : sheet.rows) {
        std::string line = std::to_string(row.number) + ":";
        for (int i = 0; i < row.cells.size(); ++i)
            line += (i ? " | " : " ") + columnLetters(row.cells[i].column) + "=" + row.cells[i].text.toStdString();
        lines.push_back(line);
    }
    return lines;
}
