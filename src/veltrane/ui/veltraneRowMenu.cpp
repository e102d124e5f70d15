/*
 * Builds the table's context menu afresh at each right-click and carries out its entries.
 * showRowMenu first settles the selection and the current row, then splits the selected rows into
 * files and folders to decide which entries are enabled. Open, Download and Mirror work on the
 * rows captured at that moment, while the copy entries and "Show in folder" read the selection or
 * current row when they run. Row numbers index tabledata, which follows the model's order.
 */
#include "veltrane/ui/veltraneMain.h"

#include "text/urlencode.h"
#include "veltrane/localcopies.h"
#include "veltrane/veltraneconfig.h"
#include "widgets/placeecho.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <exception>

// A row's menu (right-click on rows) and what it does: open, download,
// mirror, copy the rows' links or names, show the local copy's folder.

namespace {

const QString DIR_TYPE = QStringLiteral("<DIR>");

// An action's text without its key ("Copy link\tCtrl+Shift+C").
QString plainText(const QAction *action)
{
    // Section 0 is the part before the first tab; a text without a tab comes back whole.
    return action->text().section(QLatin1Char('\t'), 0, 0);
}

} // namespace

void MainWindow::setupRowMenu()
{
    m_rowMenu = new QMenu(this);
    m_rowMenu->setObjectName(QStringLiteral("rowMenu"));
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableView, &QWidget::customContextMenuRequested, this, &MainWindow::showRowMenu);
    // Where a driving program finds the menu's entries: "menu Copy link".
    auto *echo = new PlaceEcho(m_rowMenu);
    // The lambda lives in the echo object and may be asked while the menu is being destroyed; the
    // QPointer is null by then, where a plain pointer would dangle.
    QPointer<QMenu> menu(m_rowMenu);
    echo->addGroup(QStringLiteral("menu"), m_rowMenu, [menu] {
        QVector<PlaceEcho::Place> places;
        // Action geometry means something only while the menu is on screen, so a hidden menu
        // reports no places.
        if (!menu || !menu->isVisible())
            return places;
        const auto actions = menu->actions();
        for (QAction *action : actions)
            if (!action->isSeparator())
                places.push_back({QStringLiteral("menu ") + plainText(action), menu.data(),
                                  menu->actionGeometry(action)});
        return places;
    });
}

void MainWindow::showRowMenu(const QPoint &pos)
{
    const QModelIndex index = tableView->indexAt(pos);
    QItemSelectionModel *selection = tableView->selectionModel();
    if (!index.isValid() || !selection || !m_tableShowsFolder)
        return;
    // The current index goes to column 0 whichever cell was clicked; showInFolder later reads its
    // row from there.
    const QModelIndex name = index.sibling(index.row(), 0);
    // As in a file manager: the menu is for the selection when the row is
    // part of it, else for the row alone.
    if (selection->isRowSelected(index.row(), QModelIndex()))
        selection->setCurrentIndex(name, QItemSelectionModel::NoUpdate);
    else
        selection->setCurrentIndex(name, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Read after the selection change above, so a click outside the old selection yields just the
    // clicked row.
    const QList<int> rows = selectedRowNumbers();
    QList<int> files, folders;
    // Whatever is not "<DIR>" counts as a file here. Two files and one folder selected give files
    // two rows and folders one, and both Download and Mirror are enabled.
    for (const int row : rows)
        (tabledata.value(row)[1] == DIR_TYPE ? folders : files) << row;
    const int current = index.row();
    const bool currentIsFolder = tabledata.value(current)[1] == DIR_TYPE;

    // Clearing deletes the actions the menu owns, and with them the lambdas holding the previous
    // opening's rows.
    m_rowMenu->clear();
    // Captured by value because popup returns at once and these locals are gone when the entry is
    // chosen.
    QAction *open = m_rowMenu->addAction(QStringLiteral("Open\tEnter"), this, [this, rows, current] {
        openRows(rows, current);
    });
    m_rowMenu->setDefaultAction(open);
    m_rowMenu->addAction(QStringLiteral("Download"), this, [this, files] { downloadRows(files); })
        ->setEnabled(!files.isEmpty());
    m_rowMenu->addAction(QStringLiteral("Mirror"), this, [this, folders] { downloadRows(folders); })
        ->setEnabled(!folders.isEmpty());
    m_rowMenu->addSeparator();
    m_rowMenu->addAction(QStringLiteral("Copy link\tCtrl+Shift+C"), this, [this] { copyLinks(); });
    m_rowMenu->addAction(QStringLiteral("Copy name\tCtrl+C"), this, [this] { copyNames(); });
    m_rowMenu->addSeparator();
    // Enabled by the clicked row alone, even when several rows are selected, as showInFolder also
    // acts on one row.
    m_rowMenu->addAction(QStringLiteral("Show in folder"), this, [this] { showInFolder(); })
        ->setEnabled(bool(localCopyOf(name.data().toString(), currentIsFolder)));
    // The position arrives in viewport coordinates, as indexAt expects it too, so it is mapped
    // from the viewport and not from the table with its headers.
    m_rowMenu->popup(tableView->viewport()->mapToGlobal(pos));
}

QString MainWindow::linkOf(const QString &name, bool isFolder) const
{
    // A folder's link ends in a slash: cpath "a/" and name "b" give "a/b/" for a folder and "a/b"
    // for a file. Only this path is percent-encoded; baseurl goes in front as it is.
    const QString path = cpath + name + (isFolder ? QStringLiteral("/") : QString());
    return baseurl + QString::fromStdString(remote::percent_encode(path.toStdString()));
}

void MainWindow::copyLinks()
{
    QStringList links;
    for (const int row : selectedRowNumbers())
        links << linkOf(tabledata.value(row)[0], tabledata.value(row)[1] == DIR_TYPE);
    // With no row selected the clipboard keeps what it had.
    if (links.isEmpty())
        return;
    // One a line, so that each becomes a link of its own in a mail.
    QApplication::clipboard()->setText(links.join(QLatin1Char('\n')));
    showmsg(links.size() == 1 ? QStringLiteral("Link copied: %1").arg(links.front())
                              : QStringLiteral("%1 links copied").arg(links.size()));
}

void MainWindow::copyNames()
{
    QStringList names;
    for (const int row : selectedRowNumbers())
        names << tabledata.value(row)[0];
    if (names.isEmpty())
        return;
    QApplication::clipboard()->setText(names.join(QLatin1Char('\n')));
    showmsg(names.size() == 1 ? QStringLiteral("Name copied: %1").arg(names.front())
                              : QStringLiteral("%1 names copied").arg(names.size()));
}

std::optional<QString> MainWindow::localCopyOf(const QString &name, bool isFolder) const
{
    localcopies::Where where;
    where.downloadFolder = downloadfolder.toStdString();
    // A failure to name the cache folder must not end the search, so where.cache just stays at its
    // default.
    try {
        where.cache = veltraneconfig::cachefolder();
    } catch (const std::exception &) {
        // No cache: only the download folder can hold a copy.
    }
    const auto copy =
        localcopies::find(where, baseurl.toStdString(), cpath.toStdString(), name.toStdString(), isFolder);
    if (!copy)
        return std::nullopt;
    return QString::fromStdString(*copy);
}

void MainWindow::showInFolder()
{
    // Falls back to the topmost selected row when there is no current one; selectedRowNumbers is
    // sorted, so front() is the smallest number.
    QModelIndex index = tableView->currentIndex();
    if (!index.isValid()) {
        const QList<int> rows = selectedRowNumbers();
        if (rows.isEmpty())
            return;
        index = tableView->model()->index(rows.front(), 0);
    }
    const QString name = tabledata.value(index.row())[0];
    const bool isFolder = tabledata.value(index.row())[1] == DIR_TYPE;
    // Looked up again rather than taken from the menu's check, since the copy may have been
    // removed while the menu was open.
    const std::optional<QString> copy = localCopyOf(name, isFolder);
    if (!copy) {
        showmsg(QStringLiteral("No copy of %1 in the download folder or the cache").arg(name));
        return;
    }
    // A folder opens itself; a file, the folder that holds it.
    const QString folder = isFolder ? *copy : QFileInfo(*copy).absolutePath();
    showmsg(QStringLiteral("Showing %1: %2").arg(name, folder));
    openInBackground(folder, false);
}
