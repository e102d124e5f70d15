/*
 * Builds the main window's widgets and layouts and leaves pointers to them in public members for
 * the window's code to use. setupUi() works from the top down: the row with the address and filter
 * fields, the breadcrumb bar, the table, then the menu and status bars. It ends with
 * retranslateUi(), which fills in the texts that go through translation and needs the widgets to
 * exist. The widgets belong to their Qt parents and go with the window, so nothing here deletes
 * them.
 */
#include "veltrane/ui/ui_veltrane.h"

#include "veltrane/ui/breadcrumbarea.h"
#include "veltrane/ui/statusline.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used as the least and the greatest height of the breadcrumb bar, which fixes it, and as the side
// of the home icon's square.
const int BAR_HEIGHT = 28;
const int BAR_END = 2;

// Makes a label that serves as a clickable icon. Its text and tool tip come later, from
// retranslateUi(); the name is read as Latin-1, so it must stay plain ASCII or Latin-1.
QLabel *iconLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

} // namespace

// Meant to run once for a window: a second run would make a second set of widgets and point the
// members at it, while setCentralWidget() and its like delete the widgets they replace.
void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    // A name that the caller has already given the window is kept.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName(QStringLiteral("MainWindow"));
    MainWindow->resize(677, 522);
    QPalette palette;
    const QBrush white(QColor(255, 255, 255, 255), Qt::SolidPattern);
    // A palette holds separate brushes for the three states. With one of them left out, the
    // background would change colour when the window loses the focus or is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Base, white);
        palette.setBrush(group, QPalette::Window, white);
    }
    MainWindow->setPalette(palette);
    MainWindow->setAutoFillBackground(true);

    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setAutoFillBackground(true);
    verticalLayout = new QVBoxLayout(centralwidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    // Made without a parent; addLayout() below hands it to verticalLayout, which then owns it. The
    // widgets in it have centralwidget as their parent from the start.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // -1 keeps the style's margin on that side.
    horizontalLayout->setContentsMargins(-1, -1, 1, -1);
    textInput = new QLineEdit(centralwidget);
    textInput->setObjectName(QStringLiteral("textInput"));
    QFont inputFont;
    inputFont.setFamily(QStringLiteral("Calibri"));
    inputFont.setPointSize(10);
    textInput->setFont(inputFont);
    textInput->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    textInput->setFrame(true);
    textInput->setReadOnly(false);
    textInput->setAutoFillBackground(false);
    // The field also takes a link to a document, or a document's number.
    textInput->setToolTip(QStringLiteral("An address of the archive, a link to a document in it, "
                                         "or a document number (S2-2401234): Return goes there"));
    // The stretch factors 3 and 1 share out the width that the buttons and icons leave: of 600
    // pixels the address gets about 450 and the filter 150. From 880 on the filter stays at its
    // maximum of 220 and the address takes the rest.
    horizontalLayout->addWidget(textInput, 3);
    filterInput = new QLineEdit(centralwidget);
    filterInput->setObjectName(QStringLiteral("filterInput"));
    filterInput->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
    filterInput->setClearButtonEnabled(true);
    filterInput->setMaximumWidth(220);
    horizontalLayout->addWidget(filterInput, 1);
    newOnly = new QToolButton(centralwidget);
    newOnly->setObjectName(QStringLiteral("newOnly"));
    newOnly->setCheckable(true);
    newOnly->setAutoRaise(true);
    // Starts greyed out and takes no clicks until other code enables it.
    newOnly->setEnabled(false);
    horizontalLayout->addWidget(newOnly);
    labelFolderOpen = iconLabel(centralwidget, "labelFolderOpen");
    horizontalLayout->addWidget(labelFolderOpen);
    labelDownload = iconLabel(centralwidget, "labelDownload");
    horizontalLayout->addWidget(labelDownload);
    labelRefresh = iconLabel(centralwidget, "labelRefresh");
    horizontalLayout->addWidget(labelRefresh);
    verticalLayout->addLayout(horizontalLayout);

    frame = new QFrame(centralwidget);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setAutoFillBackground(true);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    frame->setMinimumHeight(BAR_HEIGHT);
    frame->setMaximumSize(QSize(16777215, BAR_HEIGHT));
    // Two layouts with nearly the same name: horizontalLayout_2 is the frame's own, and
    // horizontalLayout2, nested in it further down, holds the icon and the breadcrumb. The inner
    // one sets no spacing and so inherits the 0 set here.
    horizontalLayout_2 = new QHBoxLayout(frame);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout2"));
    // The bar's ends keep a few pixels only: the home icon starts at the
    // left edge, and the breadcrumb has the rest of the width.
    horizontalSpacer_2 = new QSpacerItem(BAR_END, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout2->addItem(horizontalSpacer_2);
    labelFolderIcon = new QLabel(frame);
    labelFolderIcon->setObjectName(QStringLiteral("labelFolderIcon"));
    QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // A newly made policy has this flag off, so the label's own value is carried over before the
    // policy replaces the old one.
    policy.setHeightForWidth(labelFolderIcon->sizePolicy().hasHeightForWidth());
    labelFolderIcon->setSizePolicy(policy);
    // The least and the greatest width are both 28, so the icon keeps its width although its
    // policy lets it expand.
    labelFolderIcon->setMinimumWidth(BAR_HEIGHT);
    labelFolderIcon->setMaximumSize(QSize(BAR_HEIGHT, BAR_HEIGHT));
    labelFolderIcon->setAlignment(Qt::AlignCenter);
    horizontalLayout2->addWidget(labelFolderIcon);
    // The breadcrumb shows what fits of the path, so a deep path never widens the window.
    breadcrumbArea = new BreadcrumbArea(frame);
    breadcrumbArea->setObjectName(QStringLiteral("breadcrumbArea"));
    // Not created here: the layout lies inside the breadcrumb area, and hlFolder is a second way
    // to reach it. Labels must go into this layout, not into horizontalLayout2, for the area to
    // arrange them.
    hlFolder = breadcrumbArea->crumbs();
    hlFolder->setObjectName(QStringLiteral("hlFolder"));
    hlFolder->setSpacing(0);
    horizontalLayout2->addWidget(breadcrumbArea);
    horizontalSpacer_3 = new QSpacerItem(BAR_END, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout2->addItem(horizontalSpacer_3);
    horizontalLayout_2->addLayout(horizontalLayout2);
    verticalLayout->addWidget(frame);

    tableView = new QTableView(centralwidget);
    tableView->setObjectName(QStringLiteral("tableView"));
    QFont tableFont;
    tableFont.setFamily(QStringLiteral("Calibri"));
    tableView->setFont(tableFont);
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setFrameShadow(QFrame::Plain);
    // Clicks on the header now sort through the model's own sort(); no model is set yet at this
    // point.
    tableView->setSortingEnabled(true);
    verticalLayout->addWidget(tableView);

    MainWindow->setCentralWidget(centralwidget);
    menubar = new QMenuBar(MainWindow);
    menubar->setObjectName(QStringLiteral("menubar"));
    // A starting size only; the main window's layout places the menu bar once it is set.
    menubar->setGeometry(QRect(0, 0, 677, 22));
    MainWindow->setMenuBar(menubar);
    // Held as a plain QStatusBar, so that users of the form call showMessage() and
    // currentMessage() as usual, while the painting and tool tips are those of StatusLine.
    statusbar = new StatusLine(MainWindow);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    QFont statusFont;
    statusFont.setFamily(QStringLiteral("Calibri"));
    statusbar->setFont(statusFont);
    statusbar->setAutoFillBackground(true);
    MainWindow->setStatusBar(statusbar);

    retranslateUi(MainWindow);
}

// Can run again after a change of language, but not before setupUi(), since it uses the widgets
// without checking them.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
    // Empties the address field, so a later call also drops an address that stands there.
    textInput->setText(QString());
    // A QLabel shows either a text or a picture. Setting these letters again would remove a
    // picture set in the meantime, so pictures must be set after this call.
    labelFolderOpen->setText(QCoreApplication::translate("MainWindow", "FO"));
    labelDownload->setText(QCoreApplication::translate("MainWindow", "DL"));
    labelRefresh->setText(QCoreApplication::translate("MainWindow", "RF"));
    labelFolderIcon->setText(QCoreApplication::translate("MainWindow", "F"));
    newOnly->setText(QCoreApplication::translate("MainWindow", "New"));
    // Each icon names what both of its clicks do.
    labelFolderIcon->setToolTip(QCoreApplication::translate(
        "MainWindow", "Click: go to the home folder\nRight-click: show which folder that is"));
    labelFolderOpen->setToolTip(QCoreApplication::translate(
        "MainWindow", "Click: open the download folder\nRight-click: choose another download folder"));
    labelDownload->setToolTip(QCoreApplication::translate(
        "MainWindow", "Click: download the selected files into the download folder;\n"
                      "each selected folder goes to a mirror window of its own;\n"
                      "with nothing selected, this folder is mirrored\n"
                      "Right-click: no action"));
    labelRefresh->setToolTip(QCoreApplication::translate("MainWindow", "Click: reload this folder (F5)\n"
                                                                       "Right-click: no action"));
}
