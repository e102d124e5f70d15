/*
 * Lists the files that a run brought and opens them on request. setArrivals fills the rows from a
 * CopyOutcome and stores each file's local path in its item; the click and button handlers read
 * the path back from there, so they never parse the shown text. What is to be opened goes through
 * openLocal, which turns an exception into a printed line. The destination is remembered for when
 * no row with a path is current.
 */
#include "mirror/ui/arrivalsdialog.h"

#include "mirror/mutil.h"
#include "text/printline.h"
#include "docs/dockinds.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int PATH_ROLE = Qt::UserRole;

void openLocal(const QString &path)
{
    // Called from slots, and Qt does not support exceptions that leave a slot.
    try {
        mutil::os_open(path.toStdString());
    } catch (const std::exception &e) {
        remote::printLine("Can not open " + path.toStdString() + ": " + e.what());
    }
}

} // namespace

ArrivalsDialog::ArrivalsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ArrivalsDialog"));
    setWindowTitle(QStringLiteral("New and changed files"));
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);

    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("list"));
    // The fixed pitch is what lines up the paths behind the padded tags in setArrivals.
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setToolTip(QStringLiteral("Click a line to open that file"));
    connect(list, &QListWidget::itemClicked, this, &ArrivalsDialog::openLine);
    connect(list, &QListWidget::itemActivated, this, &ArrivalsDialog::openLine);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    folderButton = buttons->addButton(QStringLiteral("Show in folder"), QDialogButtonBox::ActionRole);
    folderButton->setObjectName(QStringLiteral("folderButton"));
    folderButton->setToolTip(QStringLiteral("Opens the folder of the selected file"));
    // The Close button has the reject role, so pressing it arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(folderButton, &QPushButton::clicked, this, &ArrivalsDialog::openFolderOfCurrent);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(720, 320);
}

// May be called again for a later run: the rows, summary and destination are all replaced.
void ArrivalsDialog::setArrivals(const CopyOutcome &outcome, const QString &destination)
{
    m_destination = destination;
    list->clear();
    for (const ArrivedFile &f : outcome.arrived) {
        // Both tags are padded to nine characters, so the paths start in the same column.
        const QString tag = f.changed ? QStringLiteral("changed  ") : QStringLiteral("new      ");
        auto *item = new QListWidgetItem(tag + QString::fromStdString(f.path), list);
        item->setData(PATH_ROLE, QString::fromStdString(f.localPath));
    }
    // This row gets no PATH_ROLE data, so a click on it does nothing and the folder button falls
    // back to the destination.
    if (outcome.unlistedArrived > 0)
        new QListWidgetItem(QStringLiteral("... and %1 more, not kept in the list")
                                .arg(QString::fromStdString(groupedCount(static_cast<long long>(outcome.unlistedArrived)))),
                            list);
    QString text = QString::fromStdString(groupedCount(outcome.newFiles)) + QStringLiteral(" new, ")
                   + QString::fromStdString(groupedCount(outcome.changedFiles))
                   + QStringLiteral(" changed in this run.");
    // Left out when no row has a file to open.
    if (!outcome.arrived.empty())
        text += QStringLiteral(" Click a line to open that file.");
    summary->setText(text);
    // NoUpdate makes the first row current without selecting it, so the folder button has a file
    // to work from before the first click.
    if (list->count() > 0)
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// A row outside the list gives a null item and so an empty string, the same as a row without a
// path.
QString ArrivalsDialog::localPathAt(int row) const
{
    const QListWidgetItem *item = list->item(row);
    return item ? item->data(PATH_ROLE).toString() : QString();
}

void ArrivalsDialog::openLine(QListWidgetItem *item)
{
    const QString path = item ? item->data(PATH_ROLE).toString() : QString();
    // Covers both a null item and the "... and N more" row.
    if (path.isEmpty())
        return;
    // A file that could run code, or of a kind not known, is never started
    // from here: its folder is shown instead. An archive goes to the
    // desktop's archive program, as a file manager would hand it.
    const dockinds::DocKind kind = dockinds::kindOf(path.toStdString());
    // Archives are excepted by name because opens() alone would send those it is false for to
    // their folder.
    if (!kind.opens() && kind.kind != dockinds::Kind::Archive) {
        openLocal(QFileInfo(path).absolutePath());
        return;
    }
    openLocal(path);
}

void ArrivalsDialog::openFolderOfCurrent()
{
    const QString path = list->currentItem() ? list->currentItem()->data(PATH_ROLE).toString() : QString();
    // For "/m/a/b.txt" this opens "/m/a"; without a path, the destination given to setArrivals.
    openLocal(path.isEmpty() ? m_destination : QFileInfo(path).absolutePath());
}
