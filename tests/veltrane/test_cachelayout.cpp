#include "veltrane/cachelayout.h"

#include <gtest/gtest.h>

#include <string>

TEST(CacheLayout, ACopyLiesWhereItsServerAndPathSay)
{
    const std::string cache = "/c/veltranecache/";
    struct Case {
        const char *base;
        const char *path;
        const char *folder;  // below the cache
    } const cases[] = {
        {"https://www.3gpp.org/ftp", "/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Report/Draft_Report_v1.docx",
         "www.3gpp.org/ftp/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Report/"},
        {"https://www.3gpp.org/ftp", "/tsg_sa/WG2_Arch/TSGS2_159_Fukuoka/Report/Draft_Report_v1.docx",
         "www.3gpp.org/ftp/tsg_sa/WG2_Arch/TSGS2_159_Fukuoka/Report/"},
        {"http://127.0.0.1:8080", "/ftp/a.doc", "127.0.0.1_8080/ftp/"},
        {"https://user:secret@Files.Example", "/x//y/ z /a.doc", "files.example/x/y/ z /"},
        {"http://[::1]:8080", "/a.doc", "___1__8080/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cachelayout::copyFolder(cache, c.base, c.path), cache + c.folder) << c.base << c.path;
}

TEST(CacheLayout, AFolderThatCanNotBeALocalOneIsNamed)
{
    for (const char *path : {"/a/../b.doc", "/a/./b.doc", "/a\\b/c.doc", "/x/.kestrune-fetched/y.doc"}) {
        try {
            cachelayout::copyFolder("/c/", "http://h.example", path);
            ADD_FAILURE() << path << ": no error";
        } catch (const cachelayout::UnusablePath &e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}
