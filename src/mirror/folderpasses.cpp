// The folder passes: before the downloads each local folder is made ready,
// after them each takes the listing's date again.
#include "mirror/mirror.h"

#include "mirror/localtree.h"
#include "mirror/mutil.h"
#include "mirror/onename.h"
#include "mirror/ownfiles.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/printline.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using Tree::DirNode;

bool Mirror::insideSkipped(const Tree::Node &node, std::string *cause) const
{
    for (const Tree::Node *n = &node; n; n = n->parent) {
        const auto it = m_skippedFolders.find(n);
        if (it != m_skippedFolders.end()) {
            if (cause)
                *cause = "the folder " + localPathOf(*n) + " was left alone: " + it->second;
            return true;
        }
    }
    return false;
}

void Mirror::foldersync(bool first)
{
    for (DirNode *folder : m_tree->folders()) {
        if (shouldstop)
            return;  // a stopped run leaves the folders as they are
        if (!nameok(*folder) || insideSkipped(*folder))
            continue;
        if (!prepareFolder(*folder, first) && fatalError())
            return;
    }
}

bool Mirror::skipFolder(const DirNode &folder, const std::string &cause)
{
    const MirrorFailure failure{MirrorFailure::Kind::Folder, remotePathOf(folder), localPathOf(folder), cause,
                                folder.fullpath()};
    m_skippedFolders.emplace(&folder, cause);
    fail(failure, &folder);
    remote::printLine(failureLine(failure));
    return false;
}

// Makes one local folder ready: it exists, is a real folder inside the
// destination, and carries the listing's date. A failure leaves that folder
// and everything below it alone; for the destination itself it ends the run.
bool Mirror::prepareFolder(DirNode &folder, bool first)
{
    const bool isRoot = folder.type == Tree::TYPE_ROOT;
    if (const auto why = ownfiles::clash(folder))
        return skipFolder(folder, *why);
    if (const auto why = twinClash(folder)) {
        m_twinFolders.insert(&folder);
        return skipFolder(folder, *why);
    }
    try {
        const fs::path local = isRoot ? platform::localPath(lfolder) : localPathIn(platform::localPath(lfolder), folder);
        const auto info = platform::fileInfo(local);
        if (isRoot) {
            // The destination itself may be a link the user made, and may
            // lie in folders that are still to be made.
            if (!info)
                platform::createFolders(local);
            else if (!info->isFolder)
                throw fs::filesystem_error("Not a folder", local, std::make_error_code(std::errc::not_a_directory));
            if (first) {
                if (const auto why = localtree::writeProbe(local))
                    throw std::runtime_error(*why);
                m_foldsCase = m_foldsCaseSet ? *m_foldsCaseSet : localtree::foldsLetterCase(local);
            }
        } else if (info && info->isLink) {
            return skipFolder(folder, "a symbolic link; nothing is written through it");
        } else if (!info) {
            platform::createFolder(local);
        } else if (!info->isFolder) {
            return skipFolder(folder, "a file stands where this folder must go; it is left as it is");
        } else if (const auto why = shortNameClash(local, folder)) {
            return skipFolder(folder, *why);
        }
        if (first)
            localtree::removeStaleTemporaries(local);
        if (!folder.date.empty())
            mutil::updatefoldertime(platform::toUtf8(local), folder.date);
        return true;
    } catch (const std::exception &e) {
        if (!isRoot)
            return skipFolder(folder, e.what());
        const MirrorFailure failure{MirrorFailure::Kind::Folder, remotePathOf(folder), localPathOf(folder), e.what(),
                                    folder.fullpath()};
        fail(failure, &folder);
        fatal(e.what());
        return false;
    }
}
