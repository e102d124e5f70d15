/*
 * Turns a set of table rows into one folder visit or a batch of file openings, and reports the
 * batch as a whole. openRows lets openchoice decide between the two and hands each chosen file to
 * clickToFile with one shared OpenBatch; batchFileEnded then writes a single status line for it.
 * The selection helpers give the row numbers in table order and keep the names of a multiple
 * selection at a press.
 */
#include "veltrane/ui/veltraneMain.h"

#include "docs/openchoice.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <utility>

// How rows are opened: the rows of one Enter or double-click, and the
// status line once their files have opened.

void MainWindow::openRows(const QList<int> &rows, int current)
{
    const QAbstractItemModel *model = tableView->model();
    QVector<openchoice::Row> picked;
    int acted = -1;
    for (const int row : rows) {
        const QString type = model->index(row, 1).data().toString();
        const bool folder = type == QLatin1String("<DIR>");
        if (!folder && type != QLatin1String("<FILE>"))
            continue;
        // A position in picked, not a table row, so it is taken before the push. With rows 3, 4
        // and 5, current 5 and row 3 of neither type, row 4 lands at 0 and row 5 at 1: acted is 1.
        // It stays -1 when current is not picked.
        if (row == current)
            acted = picked.size();
        picked.push_back({model->index(row, 0).data().toString(), folder});
    }
    const openchoice::Choice choice = openchoice::choose(picked, acted);
    if (!choice.enter.isEmpty()) {
        clickToFolder(cpath + choice.enter + QLatin1Char('/'));
        return;
    }
    if (choice.files.isEmpty())
        return;
    // Sized and given its notes before the first clickToFile, since the files share it from then
    // on.
    const std::shared_ptr<OpenBatch> batch = OpenBatch::of(choice.files.size());
    for (const QString &name : choice.leftOut)
        batch->notes.leftOut.push_back(name.toStdString());
    if (!choice.leftOut.isEmpty())
        batch->notes.bound = openchoice::MAX_OPEN_AT_ONCE;
    for (const QString &name : choice.notEntered)
        batch->notes.notEntered.push_back(name.toStdString());
    const QString start = openchoice::startText(choice);
    if (!start.isEmpty())
        showmsg(start);
    for (const QString &name : choice.files)
        clickToFile(cpath + name, batch);
}

void MainWindow::batchFileEnded(const std::shared_ptr<OpenBatch> &batch, bool ok)
{
    if (!batch->fileEnded())
        return;
    // A file opened alone that failed leaves its failure in the status line
    // and the bar where the download left it.
    const QString title = std::exchange(m_titleLate, QString());
    // Both title fields are reset ahead of the early return, so a late title cannot turn up in the
    // outcome of a later opening.
    m_titleOpening = false;
    if (batch->size() == 1 && !ok)
        return;
    QString text = QString::fromStdString(docopen::outcomeText(batch->combined()));
    if (!title.isEmpty())
        text += QStringLiteral("; ") + title;
    showmsg(text);
    clearProgress();
}

QList<int> MainWindow::selectedRowNumbers() const
{
    QList<int> rows;
    if (const QItemSelectionModel *selection = tableView->selectionModel()) {
        const QModelIndexList selected = selection->selectedRows();
        for (const QModelIndex &index : selected)
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    // unique drops only neighbours, hence the sort first: 5, 2, 5 becomes 2, 5.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void MainWindow::rememberPressSelection(const QModelIndex &pressed)
{
    m_pressSelection.clear();
    const QItemSelectionModel *selection = tableView->selectionModel();
    if (!selection || !selection->isRowSelected(pressed.row(), QModelIndex()))
        return;
    const QList<int> rows = selectedRowNumbers();
    if (rows.size() < 2)
        return;
    // Names still fit their entries after a sort has renumbered the rows.
    for (const int row : rows)
        m_pressSelection << tableView->model()->index(row, 0).data().toString();
}
