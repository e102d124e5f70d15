/*
 * Sorts the selected rows into files to open, files past the bound and folders in one pass, then
 * decides between opening and entering; startText words the result from the same counts.
 */
#include "docs/openchoice.h"

namespace openchoice {

Choice choose(const QVector<Row> &rows, int current, int bound)
{
    Choice choice;
    QStringList folders;
    for (const Row &row : rows) {
        if (row.folder)
            folders << row.name;
        else if (choice.files.size() < bound)
            choice.files << row.name;
        else
            choice.leftOut << row.name;
    }
    if (!choice.files.isEmpty()) {
        choice.notEntered = folders;
    } else if (!folders.isEmpty()) {
        // An index outside the rows, such as -1, falls back to the first folder.
        const bool onFolder = current >= 0 && current < rows.size() && rows.at(current).folder;
        choice.enter = onFolder ? rows.at(current).name : folders.front();
    }
    return choice;
}

QString startText(const Choice &choice, int bound)
{
    const int n = choice.files.size();
    // Tested before the count of files: with a bound of 1 and three files n is 1, and the two left
    // out would go unmentioned.
    if (!choice.leftOut.isEmpty())
        return QStringLiteral("Opening %1 of %2 selected files (at most %3 at once)")
            .arg(QString::number(n), QString::number(n + choice.leftOut.size()), QString::number(bound));
    if (n > 1)
        return QStringLiteral("Opening %1 files").arg(n);
    return QString();
}

} // namespace openchoice
