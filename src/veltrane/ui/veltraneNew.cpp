#include "veltrane/ui/veltraneMain.h"

#include "meetings/foldercaption.h"
#include "veltrane/folderlook.h"
#include "veltrane/lookstore.h"
#include "veltrane/ui/newmarkdelegate.h"
#include "veltrane/urlcheck.h"

#include <QDateTime>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

// What is new since the user's last look at a folder, and the window's
// title, which names the folder shown.

void MainWindow::setupNewMarks()
{
    // Wrapped, the name column's delegate keeps its tool tips and sizes.
    m_markDelegate = new NewMarkDelegate(tableView->itemDelegateForColumn(0) ? tableView->itemDelegateForColumn(0)
                                                                             : tableView->itemDelegate(),
                                         tableView);
    tableView->setItemDelegateForColumn(0, m_markDelegate);
    connect(newOnly, &QToolButton::toggled, this, &MainWindow::setNewOnly);
    applyNewMarks(NewMarks());
}

void MainWindow::lookAtFolder()
{
    // Seen once shown: the marks of this view stay until the folder is
    // left or reloaded, and the next look compares with this one.
    m_newMarks = NewMarks();
    if (!m_looks)
        return;
    m_newMarks = folderlook::marksSince(m_looks->last(baseurl, cpath), data);
    m_looks->keep(baseurl, cpath, folderlook::lookAt(data, QDateTime::currentSecsSinceEpoch()));
}

void MainWindow::applyNewMarks(const NewMarks &marks)
{
    if (FolderTableModel *model = tableModel())
        model->setNewMarks(marks);
    m_markDelegate->setMarking(marks.any());
    {
        const QSignalBlocker quiet(newOnly);
        newOnly->setChecked(false);
    }
    newOnly->setEnabled(marks.any());
    newOnly->setText(marks.any() ? QStringLiteral("%1 new").arg(marks.count()) : QStringLiteral("New"));
    QString tip;
    if (marks.any())
        tip = QStringLiteral("Show only the %1 entries new since your last look at this folder (%2)")
                  .arg(marks.count())
                  .arg(marks.sinceText());
    else if (marks.lookedBefore())
        tip = QStringLiteral("Nothing new since your last look at this folder (%1)").arg(marks.sinceText());
    else
        tip = QStringLiteral("Entries that come after your first look at a folder are marked new");
    newOnly->setToolTip(tip);
}

void MainWindow::setNewOnly(bool only)
{
    FolderTableModel *model = tableModel();
    if (!model || !m_tableShowsFolder)
        return;
    const ViewState before = viewState();
    model->setNewOnly(only);
    selectNames(before.selected, before.current);
    if (tableView->currentIndex().isValid())
        tableView->scrollTo(tableView->currentIndex());
    showCount();
}

void MainWindow::showTitle()
{
    // The folder's whole path on its server, whichever part of the address
    // is the base: the archive's top ("/ftp/") is the top either way.
    const std::string path = urlcheck::urlparse(baseurl.toStdString()).path + cpath.toStdString();
    const std::string caption = path == "/ftp/" ? std::string() : nameutil::folderCaption(path);
    setWindowTitle(caption.empty() ? QStringLiteral("Veltrane")
                                   : QStringLiteral("Veltrane - %1").arg(QString::fromStdString(caption)));
}
