#include "veltrane/ui/veltraneWindow.h"

#include "widgets/pressrouter.h"

#include "veltrane/ui/b64icon.h"
#include "veltrane/ui/columnfit.h"
#include "veltrane/ui/veltranelogo_ico.h"
#include "veltrane/ui/veltraneplaces.h"
#include "widgets/scalablefont.h"
#include "widgets/statusecho.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QWindow>

#include <cmath>

namespace {

const int ROW_HEIGHT = 12;
const int BAR_HEIGHT = 28;

} // namespace

veltraneWindow::veltraneWindow()
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Veltrane"));

    progressbar = new QProgressBar();
    statusbar->addPermanentWidget(progressbar);
    progressbar->setTextVisible(false);
    progressbar->setMaximumSize(100, 6);
    progressbar->setRange(0, 100);
    progressbar->setValue(0);

    tableView->setShowGrid(false);
    QHeaderView *rows = tableView->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(ROW_HEIGHT);
    rows->setDefaultSectionSize(ROW_HEIGHT);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The last column takes the width the others leave.
    QHeaderView *columns = tableView->horizontalHeader();
    columns->setStretchLastSection(true);
    m_columnFit = new ColumnFit(tableView);
    // The columns of a meeting's list of documents, after the four.
    m_columnFit->setYieldingFrom(int(FolderRow().size()));
    // No sort arrow until the user clicks a title: the rows are in listing order.
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    connect(columns, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        sortColumn = column;
        sortOrder = order;
        emit sortChanged(column, order);
    });

    connect(this, &veltraneWindow::pBarSignal, progressbar, [this](int percent) {
        if (percent < 0 || percent > 100)
            return;
        if (progressbar->maximum() == 0)
            m_progress = percent;  // shown once the busy indicator goes
        else
            progressbar->setValue(percent);
    });
    connect(this, &veltraneWindow::sBarSignal, statusbar, [this](const QString &text) { statusbar->showMessage(text); });
    // What the status line comes to show, whoever set it; a cleared line
    // shows nothing worth a line.
    if (statusEchoEnabled())
        connect(statusbar, &QStatusBar::messageChanged, this, [](const QString &text) {
            if (!text.isEmpty())
                echoStatus("status", text);
        });

    setDefaultIcons();
    setWindowIcon(veltranelogo_ico::get_icon());

    hlFolder->addStretch();

    new PressRouter(labelFolderIcon, [this](QMouseEvent *e) { labelFolderIconClicked(e); });
    new PressRouter(labelFolderOpen, [this](QMouseEvent *e) { labelFolderOpenClicked(e); });
    new PressRouter(labelDownload, [this](QMouseEvent *e) { labelDownloadClicked(e); });
    new PressRouter(labelRefresh, [this](QMouseEvent *e) { labelRefreshClicked(e); });

    connect(textInput, &QLineEdit::textChanged, this, [this](const QString &text) { textInputTextChanged(text); });
    connect(textInput, &QLineEdit::returnPressed, this, [this] { textInputReturnPressed(); });

    // Where a driving program finds what it clicks (with the status echo).
    echoExplorerPlaces(*this, this);

    show();
    setScalableFonts();
}

void veltraneWindow::showmsg(const QString &text)
{
    // Direct on the GUI thread, queued from any other.
    emit sBarSignal(text);
}

void veltraneWindow::progress_cb(int percent)
{
    emit pBarSignal(percent);
}

void veltraneWindow::message_cb(const QString &msg)
{
    emit sBarSignal(msg);
}

void veltraneWindow::setInput(const QString &text)
{
    textInput->setText(text);
}

void veltraneWindow::displayTable(const FolderRows &data, const QStringList &header)
{
    auto *model = new FolderTableModel(data, header, tableView);
    // Sorted before the view sees it: no relayout for the sort.
    if (sortColumn >= 0)
        model->sort(sortColumn, sortOrder);
    tabledata = model->mylist;
    const auto follow = [this, model] { tabledata = model->mylist; };
    connect(model, &QAbstractItemModel::modelReset, this, follow);
    connect(model, &QAbstractItemModel::layoutChanged, this, follow);

    QAbstractItemModel *oldModel = tableView->model();
    QItemSelectionModel *oldSelection = tableView->selectionModel();
    tableView->setModel(model);
    delete oldSelection;
    delete oldModel;
    QHeaderView *columns = tableView->horizontalHeader();
    const QSignalBlocker quiet(columns);
    columns->setSortIndicator(sortColumn, sortOrder);
}

void veltraneWindow::fitColumns()
{
    m_columnFit->fit();
}

FolderTableModel *veltraneWindow::tableModel() const
{
    return qobject_cast<FolderTableModel *>(tableView->model());
}

void veltraneWindow::setSort(int column, Qt::SortOrder order)
{
    // The view sorts its model on the title's change.
    tableView->sortByColumn(column, order);
}

void veltraneWindow::setBusy(bool busy)
{
    if (busy == (progressbar->maximum() == 0))
        return;
    if (busy) {
        m_progress = progressbar->value();
        progressbar->setRange(0, 0);
    } else {
        progressbar->setRange(0, 100);
        progressbar->setValue(m_progress);
    }
}

void veltraneWindow::clearProgress()
{
    m_progress = 0;
    if (progressbar->maximum() != 0)
        progressbar->setValue(0);
}

void veltraneWindow::clearLayout()
{
    while (QLayoutItem *item = hlFolder->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The label may be the one whose click led here.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void veltraneWindow::labelFolderIconClicked(QMouseEvent *event)
{
    dispatchPress(event, [this] { labelFolderIconLeftClicked(); }, [this] { labelFolderIconRightClicked(); });
}

void veltraneWindow::labelFolderOpenClicked(QMouseEvent *event)
{
    dispatchPress(event, [this] { labelFolderOpenLeftClicked(); }, [this] { labelFolderOpenRightClicked(); });
}

void veltraneWindow::labelRefreshClicked(QMouseEvent *event)
{
    dispatchPress(event, [this] { labelRefreshLeftClicked(); }, [this] { labelRefreshRightClicked(); });
}

void veltraneWindow::labelDownloadClicked(QMouseEvent *event)
{
    dispatchPress(event, [this] { labelDownloadLeftClicked(); }, [this] { labelDownloadRightClicked(); });
}

void veltraneWindow::labelDownloadRightClicked()
{
    showmsg(QStringLiteral("labelDownloadRightClicked"));
}

void veltraneWindow::setScalableFonts()
{
    font = QFont(QStringLiteral("Calibri"), 10);
    if (QWindow *handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &veltraneWindow::updateFonts);
    updateFonts();
}

void veltraneWindow::updateFonts()
{
    font.setPointSize(scalableFontSize(this));
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets)
        w->setFont(font);
    // Rows are 12 pixels high unless the font needs more: where Calibri is
    // missing, the fallback font would lose its underscores and descenders.
    const int rowHeight = std::max(ROW_HEIGHT, QFontMetrics(font).height());
    tableView->verticalHeader()->setMinimumSectionSize(rowHeight);
    tableView->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The breadcrumb bar likewise, where a high logical DPI makes the
    // text taller than the bar.
    const int barHeight = std::max(BAR_HEIGHT, QFontMetrics(font).height() + 8);
    frame->setMinimumHeight(barHeight);
    frame->setMaximumHeight(barHeight);
    // The icons follow the screen's pixel ratio, so they stay sharp there.
    setDefaultIcons();
    update();
}

void veltraneWindow::setDefaultIcons()
{
    setTransparentIcon(labelFolderIcon, b64icon::FOLDER());
    setTransparentIcon(labelFolderOpen, b64icon::DOWNLOADFOLDER());
    setTransparentIcon(labelDownload, b64icon::DOWNLOAD());
    setTransparentIcon(labelRefresh, b64icon::REFRESH());
}

void veltraneWindow::setTransparentIcon(QLabel *label, const QByteArray &bmp)
{
    QPixmap pixmap;
    pixmap.loadFromData(bmp, "BMP");
    pixmap.setMask(pixmap.createMaskFromColor(Qt::white, Qt::MaskInColor));
    // On a high-density screen whole device pixels per icon pixel keep the
    // 16 x 16 drawing sharp instead of smoothed.
    const int ratio = std::max(1, int(std::lround(label->devicePixelRatioF())));
    if (ratio > 1) {
        pixmap = pixmap.scaled(pixmap.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        pixmap.setDevicePixelRatio(ratio);
    }
    label->setPixmap(pixmap);
}
