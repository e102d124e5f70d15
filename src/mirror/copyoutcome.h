#pragma once
// What one copy phase did with the files of the tree: how many were new,
// how many replaced an older copy, how many were already in place, and the
// first of those that came, for the window to list.
#include <cstddef>
#include <string>
#include <vector>

struct ArrivedFile {
    std::string path;       // below the mirrored folder: "/Docs/S2-2401234.zip"
    std::string localPath;  // where it was written
    bool changed = false;   // an older copy was replaced
};

struct CopyOutcome {
    bool copied = false;  // the copy phase went as far as its file list
    bool stopped = false;
    int total = 0;        // the files of the run
    int inPlace = 0;      // new + changed + upToDate
    int newFiles = 0;
    int changedFiles = 0;
    int upToDate = 0;
    int failed = 0;       // files and folders
    std::vector<ArrivedFile> arrived;  // by path, at most MAX_LISTED (the first that came)
    std::size_t unlistedArrived = 0;

    static constexpr std::size_t MAX_LISTED = 20000;
};

// "26 new, 1 changed, 5,281 up to date" (with ", 2 failed" when some did);
// "Nothing new, 5,308 up to date" when nothing came.
std::string arrivalText(const CopyOutcome &outcome);
// "Stopped at 1,230 of 5,283 files".
std::string stoppedText(const CopyOutcome &outcome);
// A count with its thousands grouped: "5,281".
std::string groupedCount(long long n);
// The desktop notice of the new files: "25 new documents: S2-2401234.zip,
// S2-2401235.zip, S2-2401236.zip and 22 more" (the first `names` named);
// empty when none came.
std::string newFilesNotice(const CopyOutcome &outcome, int names = 3);
