/*
 * Judges a folder by its listing rows alone, without opening a file. One function tells whether
 * document files make up more than half, the other picks the list workbook with the latest date.
 */
#include "veltrane/tdoclistfind.h"

#include "docsearch/docnumber.h"
#include "veltrane/sortkeys.h"
#include "veltrane/tdoclist.h"

namespace tdoclist {

bool isDocumentFolder(const FolderRows &rows)
{
    int files = 0;
    int numbered = 0;
    for (const FolderRow &row : rows) {
        if (row[1] == QLatin1String("<DIR>"))
            continue;
        ++files;
        const QString number = numberOfName(row[0]);
        if (number.isEmpty())
            continue;
        // The number's first two characters, "S2" for "S2-2400001".
        const std::string key = number.left(2).toStdString();
        if (docsearch::numberInName(row[0].toStdString(), key))
            ++numbered;
    }
    // Exactly half is not enough: of 10 files, 6 must be numbered. Folders do not count.
    return numbered > 0 && numbered * 2 > files;
}

std::optional<FolderRow> newestListFile(const FolderRows &rows)
{
    std::optional<FolderRow> newest;
    qint64 newestDate = 0;
    for (const FolderRow &row : rows) {
        const QString &name = row[0];
        if (row[1] == QLatin1String("<DIR>") || !name.startsWith(QLatin1String("TDoc_List"), Qt::CaseInsensitive) ||
            !name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            continue;
        const qint64 date = sortkeys::dateKey(row[2]);
        // On equal dates the earlier row stays. An unreadable date is -1, so such a file is kept
        // only until a dated one comes.
        if (!newest || date > newestDate) {
            newest = row;
            newestDate = date;
        }
    }
    return newest;
}

} // namespace tdoclist
