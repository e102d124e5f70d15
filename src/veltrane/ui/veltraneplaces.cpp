/*
 * Publishes named areas of the explorer window through a PlaceEcho. The fixed widgets are added
 * one by one; column titles and table rows are added as groups, each with a function that works
 * out the areas from the table's state when it runs. Those functions clip each area to what shows
 * and leave out what is hidden or scrolled away.
 */
#include "veltrane/ui/veltraneplaces.h"

#include "veltrane/foldertablemodel.h"
#include "veltrane/ui/ui_veltrane.h"
#include "widgets/placeecho.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTableView>

namespace {

// The column titles in view, by their text.
QVector<PlaceEcho::Place> titles(QHeaderView *header)
{
    QVector<PlaceEcho::Place> places;
    QAbstractItemModel *model = header->model();
    if (!model || !header->isVisible())
        return places;
    // Visual order differs from logical order once sections have been moved; the model and the
    // section calls below take the logical column.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        // Positions count from the viewport's left edge and turn negative when scrolled: a title
        // 100 wide at -40 keeps its last 60 pixels, one at -100 becomes empty and is skipped.
        const QRect section =
            QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height())
                .intersected(header->rect());
        if (section.isEmpty())
            continue;
        const QString text = model->headerData(column, Qt::Horizontal).toString();
        places.push_back({QStringLiteral("title ") + text, header, section});
    }
    return places;
}

// The name cells of the rows in view, by the name they show; with `prefix`
// "new ", those of the rows marked new since the last look alone.
QVector<PlaceEcho::Place> rows(QTableView *table, const QString &prefix = QStringLiteral("row "))
{
    const bool marked = prefix != QLatin1String("row ");
    QVector<PlaceEcho::Place> places;
    QAbstractItemModel *model = table->model();
    QWidget *viewport = table->viewport();
    if (!model || !table->isVisible())
        return places;
    const int height = viewport->height();
    // Steps from row to row by pixel, so the cost follows the rows in view and not the folder's
    // size. With the top row at -10 and 30 high, y goes from 0 to 20, where the next row begins;
    // below the last row rowAt gives -1.
    for (int y = 0; y < height;) {
        const int row = table->rowAt(y);
        if (row < 0)
            break;
        const QModelIndex index = model->index(row, 0);
        const QRect cell = table->visualRect(index).intersected(viewport->rect());
        if (!cell.isEmpty() && (!marked || index.data(FolderTableModel::NewRole).toBool()))
            places.push_back({prefix + model->data(index).toString(), viewport, cell});
        const int next = table->rowViewportPosition(row) + table->rowHeight(row);
        // A step that does not move down would repeat forever.
        if (next <= y)
            break;
        y = next;
    }
    return places;
}

} // namespace

PlaceEcho *echoExplorerPlaces(Ui_MainWindow &ui, QWidget *window)
{
    auto *echo = new PlaceEcho(window);
    echo->addWidget(QStringLiteral("address"), ui.textInput);
    echo->addWidget(QStringLiteral("filter"), ui.filterInput);
    echo->addWidget(QStringLiteral("toggle new"), ui.newOnly);
    echo->addWidget(QStringLiteral("icon home"), ui.labelFolderIcon);
    echo->addWidget(QStringLiteral("icon download folder"), ui.labelFolderOpen);
    echo->addWidget(QStringLiteral("icon download"), ui.labelDownload);
    echo->addWidget(QStringLiteral("icon reload"), ui.labelRefresh);
    // The guarded pointer turns null when the table is destroyed, so a later call yields no places
    // instead of reaching into a dead table.
    QPointer<QTableView> table(ui.tableView);
    echo->addGroup(QStringLiteral("titles"), table->horizontalHeader()->viewport(), [table] {
        return table ? titles(table->horizontalHeader()) : QVector<PlaceEcho::Place>();
    });
    echo->addGroup(QStringLiteral("rows"), table->viewport(),
                   [table] { return table ? rows(table) : QVector<PlaceEcho::Place>(); });
    echo->addGroup(QStringLiteral("new rows"), table->viewport(), [table] {
        return table ? rows(table, QStringLiteral("new ")) : QVector<PlaceEcho::Place>();
    });
    return echo;
}
