/*
 * Boils a folder listing down to its newest date and the names at that date, then compares a later
 * listing with it. lookAt makes the FolderLook and marksSince reads it back; both take dates
 * through sortkeys::dateKey, so their keys compare directly.
 */
#include "veltrane/folderlook.h"

#include "veltrane/sortkeys.h"

namespace folderlook {

FolderLook lookAt(const FolderRows &rows, qint64 at)
{
    FolderLook look;
    look.at = at;
    for (const FolderRow &row : rows) {
        const qint64 key = sortkeys::dateKey(row[2]);
        if (key < 0 || key < look.newest)
            continue;
        if (key > look.newest) {
            look.newest = key;
            look.atNewest.clear();
            look.allAtNewest = false;
        }
        if (look.allAtNewest)
            continue;
        // Name 1001 at one date drops the list; a newer date further down starts it afresh.
        if (look.atNewest.size() == MAX_AT_NEWEST) {
            look.atNewest.clear();
            look.allAtNewest = true;
            continue;
        }
        look.atNewest << row[0];
    }
    return look;
}

NewMarks marksSince(const std::optional<FolderLook> &last, const FolderRows &rows)
{
    if (!last)
        return NewMarks();
    const QSet<QString> atNewest(last->atNewest.begin(), last->atNewest.end());
    QSet<QString> names;
    for (const FolderRow &row : rows) {
        const qint64 key = sortkeys::dateKey(row[2]);
        // An entry without a date that reads as one can not be told new.
        if (key < 0 || key < last->newest)
            continue;
        // With newest 500 and "a" kept, "b" at 500 and any row at 501 are new.
        if (key > last->newest || (!last->allAtNewest && !atNewest.contains(row[0])))
            names.insert(row[0]);
    }
    return NewMarks(names, last->at);
}

} // namespace folderlook
