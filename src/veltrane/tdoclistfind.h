#pragma once
// Which folders have a meeting's list of documents, and which file it is.
#include "veltrane/foldertablemodel.h"

#include <optional>

namespace tdoclist {

// A folder of documents: most of its files are named by a document number
// (docsearch::numberInName), as a meeting's Docs folder is.
bool isDocumentFolder(const FolderRows &rows);

// The newest file of `rows` (by its listing date) whose name begins with
// "TDoc_List" and ends with ".xlsx", letter case aside; none when there is
// none.
std::optional<FolderRow> newestListFile(const FolderRows &rows);

} // namespace tdoclist
