#pragma once
// What one Enter or double-click on several rows opens: a folder is entered
// on its own, files open together, up to a bound.
#include <QString>
#include <QStringList>
#include <QVector>

namespace openchoice {

// The most files that one Enter or double-click opens.
inline constexpr int MAX_OPEN_AT_ONCE = 10;

struct Row {
    QString name;
    bool folder = false;
};

struct Choice {
    QString enter;           // the folder to enter; empty when files open
    QStringList files;       // the files to open, in row order
    QStringList leftOut;     // the files past the bound, in row order
    QStringList notEntered;  // the folders selected along with files
};

// `rows` in the table's order, `current` the index among them of the row
// acted on (the one double-clicked, the current one for Enter), -1 when
// none. With files among them, the first `bound` files open and no folder
// is entered; with folders alone, the current one is entered (else the
// first): one window shows one folder.
Choice choose(const QVector<Row> &rows, int current, int bound = MAX_OPEN_AT_ONCE);

// The status text as the files start to open: "Opening 3 files", "Opening
// 10 of 12 selected files (at most 10 at once)"; empty for a single file.
QString startText(const Choice &choice, int bound = MAX_OPEN_AT_ONCE);

} // namespace openchoice
