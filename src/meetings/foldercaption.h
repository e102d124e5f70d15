#pragma once
// A short name for a remote folder, for a window's title: the meeting and
// the folder where a meeting folder is on the way ("SA2#160 Docs").
#include <string>

namespace nameutil {

// For the remote folder `path` ("/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Docs/"):
// the meeting name of the deepest meeting folder on the path, then the
// folder's own name when it lies below that meeting ("SA2#160 Docs",
// "SA2#160"); without a meeting, the folder's name ("WG2_Arch"); at the top
// ("/"), nothing.
std::string folderCaption(const std::string &path);

} // namespace nameutil
