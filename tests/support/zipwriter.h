#pragma once
// Small ZIP archives written from bytes, for the archive tests.
#include <string>
#include <utility>
#include <vector>

namespace testzip {

struct Entry {
    std::string name;     // a name ending with "/" is a folder entry
    std::string data;
    bool encrypted = false;
};

// Writes the entries, in this order, into a new archive at `path`.
void write(const std::string &path, const std::vector<Entry> &entries);
// The archive's bytes, in memory.
std::string bytes(const std::vector<Entry> &entries);
// Sets the compression method of every entry, in local and central headers.
// The archive with each name `from` written as `to` (of the same length) in
// its headers: names that the writer refuses, such as a control character
// or two entries of one name.
std::string withNames(std::string zip, const std::vector<std::pair<std::string, std::string>> &renames);
std::string withMethod(std::string zip, unsigned short method);

} // namespace testzip
