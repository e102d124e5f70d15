/*
 * Looks up a group's folder by walking one fixed table in order, and cuts a path back to the
 * archive's top, so that the table's relative folders can be appended to the result.
 */
#include "docsearch/groupfolders.h"

#include "text/textutil.h"

namespace docsearch {

const std::vector<std::pair<std::string, std::string>> GROUP_FOLDERS = {
    {"SP", "tsg_sa/TSG_SA"},
    {"S1", "tsg_sa/WG1_Serv"},
    {"S2", "tsg_sa/WG2_Arch"},
    {"S3", "tsg_sa/WG3_Security"},
    {"S4", "tsg_sa/WG4_CODEC"},
    {"S5", "tsg_sa/WG5_TM"},
    {"S6", "tsg_sa/WG6_MissionCritical"},
    {"CP", "tsg_ct/TSG_CT"},
    {"C1", "tsg_ct/WG1_mm-cc-sm_ex-CN1"},
    {"C3", "tsg_ct/WG3_interworking_ex-CN3"},
    {"C4", "tsg_ct/WG4_protocollars_ex-CN4"},
    {"C6", "tsg_ct/WG6_Smartcard_Ex-T3"},
    {"RP", "tsg_ran/TSG_RAN"},
    {"R1", "tsg_ran/WG1_RL1"},
    {"R2", "tsg_ran/WG2_RL2"},
    {"R3", "tsg_ran/WG3_Iu"},
    {"R4", "tsg_ran/WG4_Radio"},
    {"R5", "tsg_ran/WG5_Test_ex-T1"},
};

std::optional<std::string> groupFolder(const std::string &key)
{
    for (const auto &[k, folder] : GROUP_FOLDERS)
        if (k == key)
            return folder;
    return std::nullopt;
}

std::string knownGroups()
{
    std::string text;
    for (const auto &entry : GROUP_FOLDERS)
        text += (text.empty() ? "" : ", ") + entry.first;
    return text;
}

// The search runs on a lower-cased copy but the cut is made on `path` itself, so its letter case
// is kept. "/ftp/TSG_SA/WG2_Arch" has the match at 4, and the 5 characters up to and including
// that slash give "/ftp/". An empty path gives "/".
std::string archiveTop(const std::string &path)
{
    const std::size_t at = remote::lower(path).find("/tsg_");
    std::string top = at == std::string::npos ? path : path.substr(0, at + 1);
    if (top.empty() || top.back() != '/')
        top += '/';
    return top;
}

} // namespace docsearch
