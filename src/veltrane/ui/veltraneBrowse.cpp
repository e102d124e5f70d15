#include "veltrane/ui/veltraneMain.h"

#include "veltrane/veltranesettings.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>

#include <functional>

// Moving through the folders visited, the keyboard, the filter, and how a
// folder's table is left and found again.

namespace {

// Binds keys to actions, each key once: a key bound twice in one window
// fires neither binding. The named keys come first; the platform's own
// (on Windows Backspace also means back) only where still free.
class KeyBinder {
public:
    explicit KeyBinder(QWidget *scope) : m_scope(scope) {}

    void bind(const QList<QKeySequence> &keys, const std::function<void()> &action,
              Qt::ShortcutContext context = Qt::WindowShortcut)
    {
        for (const QKeySequence &key : keys) {
            if (key.isEmpty() || m_used.contains(key))
                continue;
            m_used << key;
            auto *shortcut = new QShortcut(key, m_scope);
            shortcut->setContext(context);
            QObject::connect(shortcut, &QShortcut::activated, m_scope, action);
        }
    }

private:
    QWidget *m_scope;
    QList<QKeySequence> m_used;
};

} // namespace

void MainWindow::setupKeys()
{
    const auto back = [this] { goHistory(-1); };
    const auto forward = [this] { goHistory(1); };
    const auto refresh = [this] { labelRefreshLeftClicked(); };
    const auto find = [this] {
        filterInput->setFocus(Qt::ShortcutFocusReason);
        filterInput->selectAll();
    };
    KeyBinder window(this);
    window.bind({QKeySequence(Qt::ALT | Qt::Key_Left)}, back);
    window.bind({QKeySequence(Qt::ALT | Qt::Key_Right)}, forward);
    // A text field keeps Backspace for itself.
    window.bind({QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::Key_Backspace)}, [this] { goUp(); });
    window.bind({QKeySequence(Qt::Key_F5)}, refresh);
    window.bind({QKeySequence(Qt::CTRL | Qt::Key_F)}, find);
    // As in a browser.
    window.bind({QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_D)},
                [this] {
                    textInput->setFocus(Qt::ShortcutFocusReason);
                    textInput->selectAll();
                });
    // Esc stops a document search first, then clears the filter.
    window.bind({QKeySequence(Qt::Key_Escape)}, [this] {
        if (!cancelSearch())
            filterInput->clear();
    });
    window.bind(QKeySequence::keyBindings(QKeySequence::Back), back);
    window.bind(QKeySequence::keyBindings(QKeySequence::Forward), forward);
    window.bind(QKeySequence::keyBindings(QKeySequence::Refresh), refresh);
    window.bind(QKeySequence::keyBindings(QKeySequence::Find), find);
    KeyBinder table(tableView);
    table.bind({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { openCurrent(); },
               Qt::WidgetShortcut);
    table.bind({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, [this] { copyLinks(); }, Qt::WidgetShortcut);
    table.bind(QKeySequence::keyBindings(QKeySequence::Copy), [this] { copyNames(); }, Qt::WidgetShortcut);
    // Return in the filter field goes on to the rows it left; the one row
    // that it leaves is opened.
    connect(filterInput, &QLineEdit::returnPressed, this, [this] {
        tableView->setFocus(Qt::OtherFocusReason);
        const int shown = tableView->model()->rowCount();
        if (shown == 1 && m_tableShowsFolder) {
            tableView->selectRow(0);
            openRows({0}, 0);
            return;
        }
        if (!tableView->currentIndex().isValid() && shown > 0)
            tableView->selectRow(0);
    });
}

void MainWindow::goHistory(int step)
{
    // A copy: navigate() stores the history away, which detaches the
    // entries from the storage that a pointer into them would point at.
    const std::optional<NavigationHistory::Entry> entry = m_history.entryAt(step);
    if (!entry)
        return;
    baseurl = entry->baseurl;
    navigate(entry->path, step < 0 ? Move::Back : Move::Forward);
}

void MainWindow::goUp()
{
    QString parent = cpath;
    while (parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    if (parent.isEmpty())
        return;
    const int slash = parent.lastIndexOf(QLatin1Char('/'));
    const QString child = parent.mid(slash + 1);
    parent.truncate(slash + 1);
    while (parent.endsWith(QLatin1String("//")))
        parent.chop(1);
    clickToFolder(parent);
    // The folder just left is the one to go on from.
    m_selectAfterLoad = child;
}

void MainWindow::openCurrent()
{
    // The selected rows, else the current one.
    const QModelIndex current = tableView->currentIndex();
    QList<int> rows = selectedRowNumbers();
    if (rows.isEmpty() && current.isValid())
        rows << current.row();
    if (!rows.isEmpty())
        openRows(rows, current.isValid() ? current.row() : -1);
}

void MainWindow::filterTextChanged(const QString &text)
{
    FolderTableModel *model = tableModel();
    // While a folder loads, its completion applies the text.
    if (!model || !m_tableShowsFolder)
        return;
    const ViewState before = viewState();
    model->setFilterText(text);
    selectNames(before.selected, before.current);
    if (tableView->currentIndex().isValid())
        tableView->scrollTo(tableView->currentIndex());
    showCount();
}

void MainWindow::showCount()
{
    const FolderTableModel *model = tableModel();
    if (!model)
        return;
    if (model->filterText().isEmpty() && !model->newOnly())
        showmsg(QStringLiteral("%1 items in %2").arg(QString::number(model->totalCount()), cpath));
    else
        showmsg(QStringLiteral("%1 of %2 items").arg(QString::number(model->rowCount()),
                                                    QString::number(model->totalCount())));
}

ViewState MainWindow::viewState() const
{
    ViewState view;
    view.scroll = tableView->verticalScrollBar()->value();
    view.filter = filterInput->text();
    const QAbstractItemModel *model = tableView->model();
    if (const QItemSelectionModel *selection = tableView->selectionModel()) {
        const QModelIndexList rows = selection->selectedRows();
        for (const QModelIndex &index : rows)
            view.selected << model->index(index.row(), 0).data().toString();
        if (selection->currentIndex().isValid())
            view.current = model->index(selection->currentIndex().row(), 0).data().toString();
    }
    return view;
}

void MainWindow::restoreView(const ViewState &view)
{
    // Text typed while the folder loaded wins over the one it was left with.
    const QString filter = filterInput->text().isEmpty() ? view.filter : filterInput->text();
    if (!filter.isEmpty()) {
        {
            const QSignalBlocker quiet(filterInput);
            filterInput->setText(filter);
        }
        tableModel()->setFilterText(filter);
        showCount();
    }
    selectNames(view.selected, view.current);
    // The scroll range follows the new rows only once the view is laid out.
    tableView->doItemsLayout();
    tableView->verticalScrollBar()->setValue(view.scroll);
}

void MainWindow::selectNames(const QStringList &names, const QString &current)
{
    QItemSelectionModel *selection = tableView->selectionModel();
    const QAbstractItemModel *model = tableView->model();
    if (!selection || (names.isEmpty() && current.isEmpty()))
        return;
    const QSet<QString> wanted(names.begin(), names.end());
    const int rows = model->rowCount();
    QItemSelection chosen;
    int runStart = -1;
    int currentRow = -1;
    for (int row = 0; row <= rows; ++row) {
        const QString name = row < rows ? model->index(row, 0).data().toString() : QString();
        const bool in = row < rows && wanted.contains(name);
        if (in && runStart < 0)
            runStart = row;
        if (!in && runStart >= 0) {
            chosen.select(model->index(runStart, 0), model->index(row - 1, model->columnCount() - 1));
            runStart = -1;
        }
        if (row < rows && currentRow < 0 && !current.isEmpty() && name == current)
            currentRow = row;
    }
    if (currentRow >= 0)
        selection->setCurrentIndex(model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    selection->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MainWindow::keepLastFolder()
{
    if (m_settings)
        m_settings->setLastFolder({baseurl, cpath});
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The mouse's back and forward buttons move through the folders visited
    // wherever they are pressed in this window, before the widget under the
    // pointer (the table, a field, an icon) can take the press for itself.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto button = static_cast<QMouseEvent *>(event)->button();
        const auto *widget = qobject_cast<QWidget *>(watched);
        if ((button == Qt::BackButton || button == Qt::ForwardButton) && widget && widget->window() == this) {
            goHistory(button == Qt::BackButton ? -1 : 1);
            return true;
        }
    }
    return veltraneWindow::eventFilter(watched, event);
}
