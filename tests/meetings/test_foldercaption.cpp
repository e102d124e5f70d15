/*
 * Checks the caption made of a folder path: the meeting's short name and the last folder below it,
 * or the last folder's name alone where the path holds no meeting.
 */
#include "meetings/foldercaption.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderCaption, MeetingAndFolderElseTheFolderAlone)
{
    struct Case {
        const char *path;
        const char *caption;
    } const cases[] = {
        {"/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Docs/", "SA2#160 Docs"},
        {"/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/", "SA2#160"},
        {"/tsg_sa/WG2_Arch/TSGS2_160_Xiamen", "SA2#160"},
        {"/ftp/tsg_ran/WG1_RL1/TSGR1_116b/Inbox/Drafts/", "RAN1#116b Drafts"},
        {"/tsg_sa/TSG_SA/TSGS_104_Chongqing_2024-06/Docs/", "SA#104 Docs"},
        {"/tsg_sa/WG2_Arch/", "WG2_Arch"},
        {"/Specs/archive/23_series/23.501/", "23.501"},
        {"/", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nameutil::folderCaption(c.path), c.caption) << c.path;
}

} // namespace
