#pragma once
// Document numbers of the archive ("S2-2401234", "R1-2501234", "SP-240123"):
// a group key, "-", the two-digit year and a running number of 4 or 5
// digits.
#include <optional>
#include <string>

namespace docsearch {

struct DocNumber {
    std::string key;  // upper case: "S2"
    int year = 0;     // 24
    int number = 0;   // 1234
    int digits = 5;   // of the running number as written
    bool zip = false; // written with ".zip"

    // "S2-2401234": upper-case key, the digits as written.
    std::string text() const;
    // The year in full: the archive's numbers begin in 1998, so "98" and
    // "99" are 1998 and 1999, every other year 20yy.
    int fullYear() const { return year >= 90 ? 1900 + year : 2000 + year; }
    // Order within a group: by year, then by running number.
    long ordinal() const { return long(fullYear()) * 100000 + number; }
};

// A text that reads as a document number, whether or not its key names a
// known group: blanks around it and letter case do not matter, ".zip" may
// follow.
std::optional<DocNumber> readDocNumber(const std::string &text);

// The number that a listing entry's name begins with, for group `key`
// ("S2-2401234.zip", "s2-2401234_rev1.docx"); none when it begins with
// another group's or with no number.
std::optional<DocNumber> numberInName(const std::string &name, const std::string &key);

// "S2-2401234" of an ordinal of group `key` written with `digits` digits.
std::string numberText(const std::string &key, long ordinal, int digits);

} // namespace docsearch
