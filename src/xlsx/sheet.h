#pragma once
#include <QString>
#include <QVector>

namespace xlsx {

struct Cell {
    int column = 0; // 0 for column A
    QString text;   // as the spreadsheet shows it unformatted: numbers in their shortest form
};

struct Row {
    int number = 0;      // 1 for the sheet's first row
    QVector<Cell> cells; // in sheet order, empty cells left out
};

// The rows that hold something, in sheet order.
struct Sheet {
    QString name;
    QVector<Row> rows;
};

} // namespace xlsx
