/*
 * Checks the string rules for folder paths and URLs: joining a folder with an entry's name,
 * reducing runs of slashes, and remembering per server whether folder URLs take a closing slash.
 * The last rule has state: learn() is given the URL asked and the URL the request ended at, and
 * later folderUrl() calls answer from that.
 */
#include "remote/folderurl.h"

#include <gtest/gtest.h>

TEST(FolderUrl, PathsJoinWithOneSlash)
{
    const struct {
        const char *folder, *name, *joined;
    } joins[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"}, {"", "b", "/b"},
        {"/", "/X/f.doc", "/X/f.doc"}, {"/a", "b/c", "/a/b/c"},
    };
    // Slashes on both sides of the seam collapse into one, and an empty folder acts as the root.
    for (const auto &j : joins)
        EXPECT_EQ(remote::joinRemotePath(j.folder, j.name), j.joined) << j.folder << " + " << j.name;
    for (const auto &[path, single] : {std::pair<const char *, const char *>{"//ftp//Specs//", "/ftp/Specs/"},
                                       {"/ftp/Specs", "/ftp/Specs"}, {"/", "/"}, {"", ""}})
        EXPECT_EQ(remote::singleSlashes(path), single) << path;
}

TEST(FolderUrl, OnlyARedirectThatAddsTheSlashIsLearned)
{
    const std::string asked = "http://Host:8080/ftp/Specs";
    const struct {
        const char *finalUrl;
        bool learned;
    } cases[] = {
        {"http://Host:8080/ftp/Specs", false},     // no redirect
        {"http://host:8080/ftp/Specs/", true},     // the server's name in another letter case
        {"http://host:8080/ftp/specs/", false},    // another folder
        {"https://host:8080/ftp/Specs/", false},   // another scheme
        {"http://other:8080/ftp/Specs/", false},   // another server
        {"http://host:8080/ftp/Specs/x", false},   // elsewhere below
        {"", false},
    };
    for (const auto &c : cases) {
        // A fresh object for each case, or a slash learned in one would carry over to the next.
        remote::FolderSlash slash;
        slash.learn(asked, c.finalUrl);
        // Asks for a sibling folder with the host in capitals: what was learned holds for the
        // whole server, whatever the host's letter case, and the caller's spelling is kept.
        EXPECT_EQ(slash.folderUrl("http://HOST:8080/ftp/Other"),
                  c.learned ? "http://HOST:8080/ftp/Other/" : "http://HOST:8080/ftp/Other")
            << c.finalUrl;
        // Another server keeps its own habit.
        EXPECT_EQ(slash.folderUrl("http://host:8081/ftp/Other"), "http://host:8081/ftp/Other") << c.finalUrl;
        // A URL that ends in "/" already, or asks a query, stays as it is.
        EXPECT_EQ(slash.folderUrl("http://host:8080/ftp/"), "http://host:8080/ftp/");
        EXPECT_EQ(slash.folderUrl("http://host:8080/ftp?x"), "http://host:8080/ftp?x");
    }
}
