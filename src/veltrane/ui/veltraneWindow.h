#pragma once
#include "veltrane/ui/ui_veltrane.h"

#include "veltrane/foldertablemodel.h"

#include <QFont>
#include <QMainWindow>
#include <QStringList>

class ColumnFit;
class QLabel;
class QMouseEvent;
class QProgressBar;

// The explorer's base window: its look, icons, status text and progress,
// the table display, the breadcrumb clearing and the icon click dispatch.
class veltraneWindow : public QMainWindow, public Ui_MainWindow {
    Q_OBJECT
public:
    veltraneWindow();

    // Shows `text` in the status bar; safe from any thread.
    void showmsg(const QString &text);
    void progress_cb(int percent);
    void message_cb(const QString &msg);
    void setInput(const QString &text);
    // Shows the rows in a new model, sorted as the table is sorted.
    void displayTable(const FolderRows &data, const QStringList &header);
    // Fits the columns to the rows shown, the names within the room that
    // leaves the other columns in view (ColumnFit).
    void fitColumns();
    void clearLayout();
    // The model that the table shows.
    FolderTableModel *tableModel() const;
    // Sorts the table by `column` (-1: the listing order), as a click on
    // the column's title does.
    void setSort(int column, Qt::SortOrder order);
    // A busy indicator in the progress bar, or back to its value.
    void setBusy(bool busy);
    // The bar at 0, also the value that it returns to after being busy.
    void clearProgress();

    void labelFolderIconClicked(QMouseEvent *event);
    void labelFolderOpenClicked(QMouseEvent *event);
    void labelRefreshClicked(QMouseEvent *event);
    void labelDownloadClicked(QMouseEvent *event);

    void setScalableFonts();
    void updateFonts();
    void setDefaultIcons();
    void setTransparentIcon(QLabel *label, const QByteArray &bmp);

    virtual void labelFolderIconRightClicked() {}
    virtual void labelFolderIconLeftClicked() {}
    virtual void labelFolderOpenRightClicked() {}
    virtual void labelFolderOpenLeftClicked() {}
    virtual void labelRefreshRightClicked() {}
    virtual void labelRefreshLeftClicked() {}
    virtual void labelDownloadRightClicked();
    virtual void labelDownloadLeftClicked() {}
    virtual void textInputTextChanged(const QString &text) {}
    virtual void textInputReturnPressed() {}
    virtual void folderClicked() {}
    virtual void displayFolder(const QString &folder) {}

    QProgressBar *progressbar = nullptr;
    FolderRows tabledata;
    QFont font;
    // The table's sort: the listing order (-1) until the user clicks a title.
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

signals:
    void pBarSignal(int percent);
    void sBarSignal(const QString &text);
    // The user sorted the table by a click on a column title.
    void sortChanged(int column, Qt::SortOrder order);

private:
    int m_progress = 0;  // the bar's value while it shows the busy indicator
    ColumnFit *m_columnFit = nullptr;
};
