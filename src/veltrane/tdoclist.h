#pragma once
// A meeting's list of its documents (the "TDoc_List" workbook): what each
// document number is titled, who sent it, its agenda item and its status.
#include "xlsx/sheet.h"

#include <QHash>
#include <QString>

#include <stdexcept>

namespace tdoclist {

struct Entry {
    QString title;
    QString source;
    QString agendaItem;
    QString status;
    QString revisionOf;
    QString revisedTo;
};

// The columns that the list has beyond the number and the title.
struct Columns {
    bool source = false;
    bool agendaItem = false;
    bool status = false; // a status or a revision
};

struct List {
    QHash<QString, Entry> byNumber; // keyed by the number in upper case: "S2-2400001"
    Columns columns;
    QString fileName;               // the workbook's name, for the status line
    QString listedDate, listedSize; // its listing's texts when it was read

    // The entry of the document that a listing entry's name begins with
    // ("S2-2400001.zip", "s2-2400001_rev1.docx"); null when none.
    const Entry *entryOfName(const QString &name) const;
};

// A workbook that is no list of documents, or can not be read; the text says
// why no titles are shown.
class ListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Columns are found by their header text, letter case and blanks aside,
// in the first rows; a sheet without a "TDoc" and a "Title" column is no
// list. Rows whose first cell reads as no document number are left out.
List readList(const xlsx::Sheet &sheet);
// Reads the workbook file (xlsx::readFirstSheetFile) and the list in it.
List readListFile(const QString &path);

// "S2-2400001" of "S2-2400001.zip" or "s2-2400001_rev1.doc": the number a
// name begins with, in upper case; empty when it begins with none.
QString numberOfName(const QString &name);

// The status as the table shows it: "revised to S2-2405123" where the list
// names a revision, after its own status when that says more.
QString statusText(const Entry &entry);

} // namespace tdoclist
