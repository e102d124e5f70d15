#pragma once

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QSpacerItem;
class QStatusBar;
class QTableView;
class QToolButton;
class QVBoxLayout;
class QWidget;
class BreadcrumbArea;

// The explorer's form: address field, filter field, the toggle that shows
// only what is new, and three icons,
// breadcrumb bar with the home icon, folder table and status bar.
class Ui_MainWindow {
public:
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *textInput = nullptr;
    QLineEdit *filterInput = nullptr;
    QToolButton *newOnly = nullptr;
    QLabel *labelFolderOpen = nullptr;
    QLabel *labelDownload = nullptr;
    QLabel *labelRefresh = nullptr;
    QFrame *frame = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout2 = nullptr;
    QSpacerItem *horizontalSpacer_2 = nullptr;
    QLabel *labelFolderIcon = nullptr;
    BreadcrumbArea *breadcrumbArea = nullptr;
    QHBoxLayout *hlFolder = nullptr;
    QSpacerItem *horizontalSpacer_3 = nullptr;
    QTableView *tableView = nullptr;
    QMenuBar *menubar = nullptr;
    QStatusBar *statusbar = nullptr;

    void setupUi(QMainWindow *MainWindow);
    void retranslateUi(QMainWindow *MainWindow);
};
