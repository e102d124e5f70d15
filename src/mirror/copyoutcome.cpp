/*
 * Turns the counts of a copy run into short English sentences for the user. The functions only
 * read the outcome they are given and share one helper that groups the digits.
 */
#include "mirror/copyoutcome.h"

std::string groupedCount(long long n)
{
    const bool negative = n < 0;
    std::string digits = std::to_string(negative ? -n : n);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // gets one at 4, then at 1, giving 1,234,567. Stopping at 0 keeps 123456 from starting with a
    // comma.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(std::size_t(i), ",");
    return negative ? "-" + digits : digits;
}

std::string arrivalText(const CopyOutcome &o)
{
    std::string text;
    if (o.newFiles == 0 && o.changedFiles == 0)
        text = "Nothing new, " + groupedCount(o.upToDate) + " up to date";
    else
        text = groupedCount(o.newFiles) + " new, " + groupedCount(o.changedFiles) + " changed, "
               + groupedCount(o.upToDate) + " up to date";
    if (o.failed > 0)
        text += ", " + groupedCount(o.failed) + " failed";
    return text;
}

std::string stoppedText(const CopyOutcome &o)
{
    if (!o.copied)
        return "Stopped while discovering the folder structure";
    return "Stopped at " + groupedCount(o.inPlace) + " of " + groupedCount(o.total) + " files";
}

std::string newFilesNotice(const CopyOutcome &o, int names)
{
    if (o.newFiles <= 0)
        return {};
    std::string text = o.newFiles == 1 ? "1 new document" : groupedCount(o.newFiles) + " new documents";
    std::vector<std::string> shown;
    for (const ArrivedFile &f : o.arrived) {
        // `arrived` holds replaced files too; they take none of the `names` places and are counted
        // at the end instead.
        if (f.changed)
            continue;
        if (int(shown.size()) == names)
            break;
        const std::size_t slash = f.path.rfind('/');
        shown.push_back(slash == std::string::npos ? f.path : f.path.substr(slash + 1));
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        text += (i == 0 ? ": " : ", ") + shown[i];
    // 25 new files with 3 named leave "and 22 more". With no name shown, the bare count already
    // says it all.
    if (o.newFiles > int(shown.size()) && !shown.empty())
        text += " and " + groupedCount(o.newFiles - int(shown.size())) + " more";
    if (o.changedFiles > 0)
        text += "; " + groupedCount(o.changedFiles) + " changed";
    return text;
}
