#pragma once
#include "mirror/copyoutcome.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The files that one mirror run brought, new and changed, one a line: a
// click on a line opens that file, the button the folder that holds it.
class ArrivalsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ArrivalsDialog(QWidget *parent = nullptr);

    void setArrivals(const CopyOutcome &outcome, const QString &destination);

    // The local path of the file on line `row`.
    QString localPathAt(int row) const;

    QListWidget *list = nullptr;
    QLabel *summary = nullptr;
    QPushButton *folderButton = nullptr;

private:
    void openLine(QListWidgetItem *item);
    void openFolderOfCurrent();

    QString m_destination;
};
