/*
 * Builds small ZIP archives with libzip and alters their bytes afterwards. The write function puts
 * entries into a file, and bytes goes through it and a temporary file to return the same archive
 * as a string. withMethod and withNames take such a string by value, search it for byte patterns
 * and return the changed copy, so calls can be nested. A failing libzip call is raised as
 * std::runtime_error.
 */
#include "zipwriter.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace testzip {

void write(const std::string &path, const std::vector<Entry> &entries)
{
    int code = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        throw std::runtime_error("zip_open failed for " + path);
    for (const Entry &e : entries) {
        zip_int64_t index;
        if (!e.name.empty() && e.name.back() == '/') {
            index = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // Owned by libzip once added (freep = 1).
            void *copy = std::malloc(e.data.size() + 1);
            std::copy(e.data.begin(), e.data.end(), static_cast<char *>(copy));
            zip_source_t *src = zip_source_buffer(z, copy, e.data.size(), 1);
            index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(src);
        }
        if (index < 0)
            throw std::runtime_error(std::string("cannot add ") + e.name + ": " + zip_strerror(z));
        if (e.encrypted && zip_file_set_encryption(z, index, ZIP_EM_TRAD_PKWARE, "secret") != 0)
            throw std::runtime_error(std::string("cannot encrypt: ") + zip_strerror(z));
    }
    // libzip reads the added buffers and writes the file at this call, so they have to stay
    // allocated until here.
    if (zip_close(z) != 0)
        throw std::runtime_error(std::string("zip_close failed: ") + zip_strerror(z));
}

std::string bytes(const std::vector<Entry> &entries)
{
    char name[] = "/tmp/kestrune-testzip-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    // Only the unique name is wanted from mkstemp; write opens the path again by itself.
    close(fd);
    write(name, entries);
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::remove(name);
    return s.str();
}

std::string withMethod(std::string zip, unsigned short method)
{
    const auto patch = [&](const std::string &signature, size_t offset) {
        for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
            // ZIP stores numbers low byte first, so method 6 is written as 06 00.
            zip[at + offset] = static_cast<char>(method & 0xff);
            zip[at + offset + 1] = static_cast<char>(method >> 8);
        }
    };
    patch(std::string("PK\x03\x04", 4), 8);
    // The central header has one more two-byte field before the method, hence 10 instead of 8.
    patch(std::string("PK\x01\x02", 4), 10);
    return zip;
}

std::string withNames(std::string zip, const std::vector<std::pair<std::string, std::string>> &renames)
{
    for (const auto &[from, to] : renames) {
        // An equal length keeps the offsets and sizes stored in the archive true.
        if (from.size() != to.size())
            throw std::invalid_argument("a name of another length: " + to);
        for (size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at + from.size()))
            zip.replace(at, from.size(), to);
    }
    return zip;
}

} // namespace testzip
