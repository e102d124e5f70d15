/*
 * Finds the document list that belongs to the folder shown, reads it in a background task and adds
 * its columns to the table. findTdocList puts up a kept list at once if it has one, then starts
 * fetchTdocList, which fills a shared TdocFetch; tdocListRead takes that result and updates the
 * window. The navigation number ties a result to the folder it was started for. A title wanted for
 * an opened file waits in m_titleWanted until the list is there, and tdocNotes words it.
 */
#include "veltrane/ui/veltraneMain.h"

#include "veltrane/cachelayout.h"
#include "veltrane/tdoccolumns.h"
#include "veltrane/tdoclist.h"
#include "veltrane/tdoclistfind.h"
#include "veltrane/veltraneconfig.h"
#include "veltrane/veltraneutil.h"
#include "widgets/perform.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <QLineEdit>
#include <QStatusBar>

// A Docs folder with its meeting's list of documents: titles, sources,
// agenda items and status beside the file names, found by the filter.

namespace {

// Returns the parent with its trailing slash: "a/b/Docs/" loses its last slash, the last one left
// is at 3, and left(4) gives "a/b/". For "Docs/" lastIndexOf is -1, so the result is empty, which
// means there is no parent below the base.
QString parentFolder(const QString &folder)
{
    QString path = folder;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void MainWindow::findTdocList(const std::optional<Shown> &left)
{
    m_tdocList.reset();
    if (!tdoclist::isDocumentFolder(data)) {
        m_titleWanted.clear();
        return;
    }
    FolderTableModel *model = tableModel();
    // Coming back to the folder last read shows its titles without waiting. The fetch below still
    // runs, and tdocListRead replaces the columns only if the list has changed.
    if (m_tdocKept.list && m_tdocKept.folder == baseurl + cpath && model) {
        m_tdocList = m_tdocKept.list;
        model->setTdocColumns(std::make_shared<TdocColumns>(data, *m_tdocList));
        // A sort by one of the list's columns can take effect only once those columns exist, so it
        // is applied again here.
        if (sortColumn >= int(FolderRow().size()))
            model->sort(sortColumn, sortOrder);
        fitColumns();
    }
    // The parent's rows spare a request: they come from the folder just left if that was the
    // parent, else from the listings kept this session. Left unset, they make fetchTdocList ask
    // the server.
    std::optional<FolderRows> parentRows;
    const QString parent = parentFolder(cpath);
    if (left && left->baseurl == baseurl && left->path == parent)
        parentRows = left->rows;
    else if (m_meetingListings.contains(baseurl + parent))
        parentRows = m_meetingListings.value(baseurl + parent);
    // Owned by both lambdas, so the result outlives this call and is still there when the
    // completion reads it.
    auto fetch = std::make_shared<TdocFetch>();
    const quint64 navigation = m_navigation;
    // The task gets copies and no window pointer, so it does not touch members that the user's
    // next click may change.
    perform(this,
            m_reporter.counted([r = m_reporter, base = baseurl, folder = cpath, rows = data, parentRows, fetch] {
                return fetchTdocList(r, base, folder, rows, parentRows, *fetch);
            }),
            [this, navigation, fetch](bool) { tdocListRead(navigation, *fetch); });
}

// Returns true also when there is no list at all, with fetch.list left null; false comes with
// fetch.error set. The caller tells the cases apart by those fields, not by the result.
bool MainWindow::fetchTdocList(const Reporter &r, const QString &base, const QString &folder, const FolderRows &rows,
                               const std::optional<FolderRows> &parentRows, TdocFetch &fetch)
{
    QString name;
    try {
        // In the folder itself, else in its meeting's folder: one listing.
        QString where = folder;
        std::optional<FolderRow> file = tdoclist::newestListFile(rows);
        if (!file) {
            where = parentFolder(folder);
            FolderRows above;
            if (parentRows) {
                above = *parentRows;
            } else if (!where.isEmpty()) {
                const auto entries = veltraneutil::httpdir(where.toStdString(), base.toStdString(), r.cancelFlag());
                if (entries)
                    above = rowsOf(*entries);
                // Handed back so that tdocListRead can keep the listing for the meeting's other
                // folders.
                fetch.parentRows = above;
                fetch.parentUrl = base + where;
            }
            file = tdoclist::newestListFile(above);
        }
        if (!file)
            return true;
        // Set as soon as the file is known, so the handler below can name it; an exception before
        // this point gives the message without a name.
        name = (*file)[0];
        const std::string path = (where + name).toStdString();
        const std::string copyFolder =
            cachelayout::copyFolder(veltraneconfig::cachefolder(), base.toStdString(), path);
        platform::createFolders(platform::localPath(copyFolder));
        remote::CnDownloadOptions options;
        options.cancel = r.cancelFlag();
        // Fetched again only when the listing's date or size changed.
        options.listedDate = (*file)[2].toStdString();
        options.listedSize = (*file)[3].toStdString();
        // Keeps the download's latest message as the reason for a failure instead of putting it in
        // the status line.
        QString said;
        const remote::CnDownloadResult copy = veltraneutil::cn_download(
            base.toStdString(), path, copyFolder, [&said](const std::string &text) { said = QString::fromStdString(text); },
            options);
        if (!copy) {
            fetch.error = QStringLiteral("No titles: %1 was not fetched (%2)").arg(name, said);
            return false;
        }
        auto list = std::make_shared<tdoclist::List>(tdoclist::readListFile(QString::fromStdString(copy.file)));
        // Name, date and size identify this state of the list; tdocListRead compares them with the
        // list already shown.
        list->fileName = name;
        list->listedDate = (*file)[2];
        list->listedSize = (*file)[3];
        // Built before the move below, which leaves the local pointer null.
        fetch.columns = std::make_shared<TdocColumns>(rows, *list);
        fetch.list = std::move(list);
        return true;
    } catch (const std::exception &e) {
        fetch.error = name.isEmpty() ? QStringLiteral("No titles: %1").arg(QString::fromStdString(e.what()))
                                     : QStringLiteral("No titles from %1: %2").arg(name, QString::fromStdString(e.what()));
    }
    return false;
}

void MainWindow::tdocListRead(quint64 navigation, const TdocFetch &fetch)
{
    // A list read for a folder left since is of no use.
    FolderTableModel *model = tableModel();
    // Stored before the navigation check: the parent's listing stays useful even if the user has
    // already left the folder.
    if (fetch.parentRows) {
        // A few hundred meetings at the most in a session; bounded all the same.
        if (m_meetingListings.size() >= 256)
            m_meetingListings.clear();
        m_meetingListings.insert(fetch.parentUrl, *fetch.parentRows);
    }
    if (navigation != m_navigation || !m_tableShowsFolder || !model)
        return;
    const auto same = [](const tdoclist::List &a, const tdoclist::List &b) {
        return a.fileName == b.fileName && a.listedDate == b.listedDate && a.listedSize == b.listedSize;
    };
    // The kept list is still current, so the columns already up stay, without a second sort or
    // fit.
    if (fetch.list && m_tdocList && same(*fetch.list, *m_tdocList)) {
        m_titleWanted.clear();  // said with the opening
        return;
    }
    // No list was found or it could not be read: the kept one is forgotten, and any columns
    // findTdocList put up from it are taken down again.
    if (!fetch.list) {
        m_tdocKept = KeptTdocList();
        if (m_tdocList) {
            m_tdocList.reset();
            model->setTdocColumns(nullptr);
            fitColumns();
        }
    }
    if (!fetch.error.isEmpty()) {
        m_titleWanted.clear();
        showmsg(fetch.error);
        return;
    }
    if (!fetch.list)
        return;
    m_tdocList = fetch.list;
    // Replaces the previous folder's list; just one is kept, under its full address.
    m_tdocKept = {baseurl + cpath, fetch.list};
    model->setTdocColumns(fetch.columns);
    if (sortColumn >= int(FolderRow().size()))
        model->sort(sortColumn, sortOrder);
    fitColumns();
    showmsg(QStringLiteral("Titles from %1 for %2 of %3 items")
                .arg(m_tdocList->fileName, QString::number(fetch.columns->titled()),
                     QString::number(model->totalCount())));
    // With a filter set, the count is shown again now that the list's columns are in the model.
    if (!filterInput->text().isEmpty())
        showCount();
    if (!m_titleWanted.isEmpty()) {
        const QStringList notes = tdocNotes(m_titleWanted);
        if (!notes.isEmpty()) {
            const QString said = notes.join(QStringLiteral("; "));
            const QString shown = statusbar->currentMessage();
            // The opening's own line comes later and must not drop it.
            if (m_titleOpening)
                m_titleLate = said;
            showmsg(!m_titleOpening && shown.startsWith(QLatin1String("Opened ")) ? shown + QStringLiteral("; ") + said
                                                                                 : said);
        }
        m_titleWanted.clear();
    }
}

// Gives no notes without a list or an entry for the name. Title and revision are independent, so
// an entry can yield one note, both or neither.
QStringList MainWindow::tdocNotes(const QString &name) const
{
    const tdoclist::Entry *entry = m_tdocList ? m_tdocList->entryOfName(name) : nullptr;
    if (!entry)
        return {};
    const QString number = tdoclist::numberOfName(name);
    QStringList notes;
    if (!entry->title.isEmpty())
        notes << QStringLiteral("%1: %2").arg(number, entry->title);
    const QString revision = tdoclist::numberOfName(entry->revisedTo);
    if (!revision.isEmpty())
        notes << QStringLiteral("a revision of %1 exists: %2").arg(number, revision);
    return notes;
}
