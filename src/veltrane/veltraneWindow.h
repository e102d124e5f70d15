#pragma once
#include "veltrane/ui_veltrane.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QMainWindow>
#include <QStringList>
#include <QVector>

#include <array>

class QLabel;
class QMouseEvent;
class QProgressBar;

// One table row: name, type ("<DIR>" or "<FILE>"), date and size.
using FolderRow = std::array<QString, 4>;
using FolderRows = QVector<FolderRow>;

// The rows of one folder in listing order; it never sorts.
class FolderTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FolderTableModel(const FolderRows &mylist, const QStringList &header, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int col, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    FolderRows mylist;
    QStringList header;
};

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
    void displayTable(const FolderRows &data, const QStringList &header);
    void clearLayout();

    void labelFolderIconClicked(QMouseEvent *event);
    void labelFolderOpenClicked(QMouseEvent *event);
    void labelRefreshClicked(QMouseEvent *event);
    void labelDownloadClicked(QMouseEvent *event);

    void setScalableFonts();
    void updateFonts();
    void setDefaultIconsFromBase64Data();
    void setTransparentIconFromBase64Data(QLabel *label, const char *base64data);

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

signals:
    void pBarSignal(int percent);
    void sBarSignal(const QString &text);

protected:
};
