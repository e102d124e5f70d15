/*
 * Hands files and folders to the desktop and builds the line that tells what happened. openFile
 * and showFolder write into an OpenOutcome, add merges several of them, and outcomeText turns the
 * sum into text. A desktop call that fails throws, so nothing is recorded for it here; its text
 * gets into the line only when a caller puts it in failures.
 */
#include "veltrane/docopen.h"

#include "remote/desktop.h"
#include "listing/utf8.h"
#include "docs/dockinds.h"

#include <QFileInfo>
#include <QString>

namespace docopen {

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string> &items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// `from` must not be `to` itself: insert may not read from the vector it is growing.
template <class T>
void append(std::vector<T> &to, const std::vector<T> &from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

void OpenOutcome::add(const OpenOutcome &other)
{
    append(opened, other.opened);
    append(notOpened, other.notOpened);
    for (const Folder &f : other.folders) {
        // Several files refused in one folder each show that folder, and the line should name it
        // once. The same name with another note, say "3 entries", stays a separate entry.
        bool known = false;
        for (const Folder &mine : folders)
            known = known || (mine.name == f.name && mine.note == f.note);
        if (!known)
            folders.push_back(f);
    }
    append(failures, other.failures);
    append(leftOut, other.leftOut);
    // Zero means no bound was set, and must not wipe out one that an earlier outcome brought.
    if (other.bound > 0)
        bound = other.bound;
    append(notEntered, other.notEntered);
    append(notes, other.notes);
}

std::string outcomeText(const OpenOutcome &o)
{
    std::vector<std::string> parts;
    if (!o.opened.empty()) {
        std::vector<std::string> documents;
        for (const auto &d : o.opened)
            documents.push_back(d.name + " (" + d.kind + ")");
        parts.push_back("Opened " + listed(documents));
    }
    for (const auto &n : o.notOpened)
        parts.push_back(n.name + " was not opened: " + n.reason);
    append(parts, o.failures);
    for (const auto &f : o.folders)
        parts.push_back("the folder " + f.name + " is shown" + (f.note.empty() ? "" : " (" + f.note + ")"));
    if (!o.leftOut.empty()) {
        const bool one = o.leftOut.size() == 1;
        parts.push_back(std::to_string(o.leftOut.size()) + (one ? " more selected file was" : " more selected files were")
                        + " not opened (at most " + std::to_string(o.bound) + " at once): " + listed(o.leftOut));
    }
    if (!o.notEntered.empty())
        parts.push_back((o.notEntered.size() == 1 ? "the selected folder " : "the selected folders ")
                        + listed(o.notEntered) + (o.notEntered.size() == 1 ? " was" : " were")
                        + " not entered");
    append(parts, o.notes);
    if (parts.empty())
        return "Nothing was opened";
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : "; ") + part;
    // Parts about folders begin in lower case because they may stand mid-line; one that comes
    // first gets its capital here.
    if (text.rfind("the ", 0) == 0)
        text[0] = 'T';
    return text;
}

void showFolder(const std::string &folder, const std::string &note, OpenOutcome &outcome)
{
    const QFileInfo info(remote::textOfUtf8(folder));
    remote::os_open_checked(info.absoluteFilePath().toStdString());
    // Reached only when the open did not throw, so the outcome names no folder that failed to
    // open.
    outcome.folders.push_back({info.fileName().toStdString(), note});
}

OpenOutcome openFile(const std::string &file)
{
    OpenOutcome outcome;
    const QFileInfo info(remote::textOfUtf8(file));
    const std::string name = info.fileName().toStdString();
    const dockinds::DocKind kind = dockinds::kindOf(name);
    if (kind.opens()) {
        remote::os_open_checked(file);
        outcome.opened.push_back({name, kind.label});
        return outcome;
    }
    outcome.notOpened.push_back({name, dockinds::notOpenedReason(kind)});
    showFolder(info.absolutePath().toStdString(), std::string(), outcome);
    return outcome;
}

} // namespace docopen
