#include "veltrane/ui/veltraneMain.h"

#include "docsearch/docsearch.h"
#include "docsearch/groupfolders.h"
#include "veltrane/veltraneutil.h"
#include "widgets/perform.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

#include <memory>

// Where a typed address or document number leads: a link to a file shows
// its folder and opens it; a number is looked up in its group's meetings.

namespace {

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

QString parentOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The row of `rows` named `name`: its type, or an empty text.
QString typeOf(const FolderRows &rows, const QString &name)
{
    for (const FolderRow &row : rows)
        if (row[0] == name)
            return row[1];
    return QString();
}

} // namespace

bool MainWindow::check_connection(const Reporter &r, const QString &base, const QString &path, Target &target)
{
    const auto last = veltraneutil::lastName(path.toStdString());
    const QString name = last ? qs(*last) : QString();
    const QString parent = parentOf(path);
    // The parent's listing, with `name` a file of it; false when it lists
    // no such file.
    const auto asFileOfParent = [&](Listing &listing) {
        if (!fetchListing(r, base, parent, listing))
            return false;
        return typeOf(listing.rows, name) == QLatin1String("<FILE>");
    };
    if (!name.isEmpty() && veltraneutil::hasDocumentExtension(name.toStdString())) {
        // Named like a document: its folder is the parent, listed once.
        if (!fetchListing(r, base, parent, target.listing))
            return false;
        const QString type = typeOf(target.listing.rows, name);
        if (type == QLatin1String("<DIR>")) {
            // A folder named like a file after all.
            target.listing = Listing();
            if (!fetchListing(r, base, path, target.listing))
                return false;
            target.folder = path;
            return true;
        }
        target.folder = parent;
        (type == QLatin1String("<FILE>") ? target.file : target.missing) = name;
        return true;
    }
    if (fetchListing(r, base, path, target.listing)) {
        target.folder = path;
        return true;
    }
    // An answer that is no listing may be a file without an extension; a
    // server that can not be reached is not asked again for the parent.
    const bool answeredOther = target.listing.error.startsWith(QLatin1String("No folder listing"));
    Listing parentListing;
    if (!name.isEmpty() && answeredOther && asFileOfParent(parentListing)) {
        target.listing = parentListing;
        target.folder = parent;
        target.file = name;
        return true;
    }
    return false;
}

void MainWindow::addressResolved(quint64 check, bool ok, const QString &base, const Target &target)
{
    // A later Return has the last word.
    if (check != m_addressCheck)
        return;
    // A navigation under way keeps the bar busy for itself.
    if (m_busyLevels == 0)
        setBusy(false);
    if (ok)
        showTarget(base, target);
    else if (!target.listing.error.isEmpty())
        showmsg(target.listing.error);
}

void MainWindow::showTarget(const QString &base, const Target &target)
{
    completed(true, base, target.folder, target.listing.rows);
    if (!target.missing.isEmpty()) {
        showmsg(QStringLiteral("%1 is not listed in %2%3").arg(target.missing, base, cpath));
        return;
    }
    if (target.file.isEmpty())
        return;
    selectNames({target.file}, target.file);
    const QModelIndex current = tableView->currentIndex();
    if (!current.isValid()) {
        // The filter typed while it loaded hides it.
        showmsg(QStringLiteral("%1 is hidden by the filter").arg(target.file));
        return;
    }
    tableView->scrollTo(current, QAbstractItemView::PositionAtCenter);
    // Its title is said with the opening, or once the folder's list of
    // documents is read.
    if (!m_tdocList) {
        m_titleWanted = target.file;
        m_titleOpening = true;
        m_titleLate.clear();
    }
    clickToFile(cpath + target.file);
}

bool MainWindow::searchDocument(const Reporter &r, const QString &base, const QString &top,
                                const docsearch::DocNumber &number, const std::atomic<bool> *cancel,
                                Target &target)
{
    const std::string baseUrl = base.toStdString();
    const docsearch::Lister lister = [&](const std::string &path) {
        return veltraneutil::httpdir(path, baseUrl, cancel).value_or(std::vector<remote::ListingEntry>());
    };
    docsearch::DocumentSearch search(baseUrl, top.toStdString(), lister,
                                     docsearch::RangeStore(docsearch::RangeStore::perUserFile()),
                                     [&r, cancel](const std::string &text) {
                                         // A stopped search has said its last.
                                         if (!cancel->load())
                                             r.showmsg(qs(text));
                                     },
                                     cancel);
    try {
        const docsearch::Found found = search.find(number);
        target.folder = qs(found.folder);
        target.listing.rows = rowsOf(found.entries);
        target.file = qs(found.name);
        return true;
    } catch (const docsearch::SearchCancelled &) {
        target.listing.error = QStringLiteral("Stopped looking for %1").arg(qs(number.text()));
    } catch (const std::exception &e) {
        target.listing.error = qs(e.what());
    }
    return false;
}

void MainWindow::startDocumentSearch(const docsearch::DocNumber &number)
{
    // A later Return, or this search, has the last word over a check in flight.
    const quint64 check = ++m_addressCheck;
    const QString text = qs(number.text());
    if (!docsearch::groupFolder(number.key)) {
        showmsg(QStringLiteral("Unknown group \"%1\" in %2: the known groups are %3")
                    .arg(qs(number.key), text, qs(docsearch::knownGroups())));
        return;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_searchCancel = cancel;
    m_searching = text;
    // The archive's layout is known from its top folder, where home is.
    const QString base = homebase;
    const QString top = qs(docsearch::archiveTop(homepath.toStdString()));
    showmsg(QStringLiteral("Looking for %1 ...").arg(text));
    clearProgress();
    setBusy(true);
    auto target = std::make_shared<Target>();
    perform(
        this,
        m_reporter.counted([r = m_reporter, base, top, number, cancel, target] {
            return searchDocument(r, base, top, number, cancel.get(), *target);
        }),
        [this, check, base, cancel, target](bool ok) {
            if (m_searchCancel == cancel)
                m_searchCancel.reset();
            addressResolved(check, ok, base, *target);
        });
}

bool MainWindow::cancelSearch()
{
    if (!m_searchCancel)
        return false;
    m_searchCancel->store(true);
    m_searchCancel.reset();
    // Its task ends at once; what it still says is this.
    ++m_addressCheck;
    if (m_busyLevels == 0)
        setBusy(false);
    showmsg(QStringLiteral("Stopped looking for %1").arg(m_searching));
    return true;
}
