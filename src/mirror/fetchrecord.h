#pragma once
#include "remote/fetchedcopy.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What earlier runs fetched into one destination folder: for each file, the
// listing's date and size texts at the time and the bytes written. A file
// whose listing changed, or whose local size is no longer what was written,
// is fetched again even when its size text still matches.
//
// Kept in an SQLite file in the destination itself, so that it travels with
// the copy. Entries are written in small transactions as files complete: a
// crash loses at most the entries of the last moments, never the file.
class FetchRecord {
public:
    // The listing's date and size texts at the fetch and the bytes written;
    // Entry::current() tells whether the file is still the one listed.
    using Entry = remote::FetchedCopy;

    static constexpr const char *FILE_NAME = ".kestrune-mirror.db";

    // Whether a file of this name in the destination would be the record or
    // one of SQLite's files beside it (journal, write-ahead log, shared
    // memory). Letter case is ignored: on Windows and macOS the case alone
    // does not tell two files apart.
    static bool isOwnName(const std::string &name);

    FetchRecord();
    ~FetchRecord();
    FetchRecord(const FetchRecord &) = delete;
    FetchRecord &operator=(const FetchRecord &) = delete;

    // Opens (or creates) the record in `folder` for the files of `source`
    // (base URL and remote folder) and reads it. Gives the reason when it
    // can not be used; the record then stays empty and keeps nothing.
    [[nodiscard]] std::optional<std::string> open(const std::filesystem::path &folder, const std::string &source);
    bool isOpen() const { return !m_connection.empty(); }

    // Any thread; find() sees what open() read, not what put() adds.
    std::optional<Entry> find(const std::string &path) const;
    void put(const std::string &path, const Entry &entry);
    bool hasPending() const;

    // Writes what put() gathered, in one transaction. On the thread that
    // called open() only (the database connection belongs to it).
    void flush();
    void close();

private:
    // Gives the record and SQLite's files beside it the hidden attribute
    // (Windows): they are the mirror's, not the user's copy.
    void hideFiles() const;

    std::filesystem::path m_folder;
    std::string m_connection;
    std::string m_source;
    std::unordered_map<std::string, Entry> m_known;
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, Entry>> m_pending;
};
