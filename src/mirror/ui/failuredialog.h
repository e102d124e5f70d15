#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The failures of a mirror run, read-only, with the way to try them again.
class FailureDialog : public QDialog {
    Q_OBJECT
public:
    explicit FailureDialog(QWidget *parent = nullptr);

    // `lines`: one a failure; `reportPath`: where the list was written
    // (empty when it could not be); `canRetry`: whether Retry failed applies.
    void setFailures(const QStringList &lines, const QString &reportPath, bool canRetry);

    QPlainTextEdit *list = nullptr;
    QLabel *summary = nullptr;
    QPushButton *retryButton = nullptr;

signals:
    void retryRequested();
};
