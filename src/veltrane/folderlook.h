#pragma once
// What a look at a folder's listing leaves for the next one, and the
// entries that came since.
#include "veltrane/foldertablemodel.h"
#include "veltrane/newmarks.h"

#include <QStringList>

#include <optional>

// The listing's own dates tell what came after a look, so that the clocks of
// the server and of the user's machine never meet: what the look showed is
// kept as its newest listing date with the names listed at that date. An
// entry listed later, or at that date under another name, came since.
struct FolderLook {
    qint64 at = 0;        // when the user looked (seconds since 1970)
    qint64 newest = -1;   // sortkeys::dateKey of the newest date listed; -1: none
    QStringList atNewest; // the names listed at that date
    // More names than MAX_AT_NEWEST shared that date: all of them count as
    // seen, and `atNewest` is empty.
    bool allAtNewest = false;

    bool operator==(const FolderLook &o) const
    {
        return at == o.at && newest == o.newest && atNewest == o.atNewest && allAtNewest == o.allAtNewest;
    }
};

namespace folderlook {

// A bound on the names kept for one look.
inline constexpr int MAX_AT_NEWEST = 1000;

// The look at `rows` at the time `at`.
FolderLook lookAt(const FolderRows &rows, qint64 at);

// The rows of `rows` that came since the look `last`; none without one.
NewMarks marksSince(const std::optional<FolderLook> &last, const FolderRows &rows);

} // namespace folderlook
