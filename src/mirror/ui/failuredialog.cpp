#include "mirror/ui/failuredialog.h"

#include "mirror/mutil.h"
#include "text/printline.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

FailureDialog::FailureDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FailureDialog"));
    setWindowTitle(QStringLiteral("Failures"));
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(summary, &QLabel::linkActivated, this, [](const QString &link) {
        try {
            mutil::os_open(QUrl(link).toLocalFile().toStdString());
        } catch (const std::exception &e) {
            remote::printLine(std::string("Can not open the failure report: ") + e.what());
        }
    });

    list = new QPlainTextEdit(this);
    list->setObjectName(QStringLiteral("list"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    retryButton = buttons->addButton(QStringLiteral("Retry failed"), QDialogButtonBox::ActionRole);
    retryButton->setObjectName(QStringLiteral("retryButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(retryButton, &QPushButton::clicked, this, [this] {
        emit retryRequested();
        accept();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(720, 320);
}

void FailureDialog::setFailures(const QStringList &lines, const QString &reportPath, bool canRetry)
{
    QString text = lines.size() == 1 ? QStringLiteral("1 failure.")
                                     : QStringLiteral("%1 failures.").arg(lines.size());
    if (!reportPath.isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(reportPath);
        text += QStringLiteral(" The list is also in <a href=\"%1\">%2</a>.")
                    .arg(url.toString().toHtmlEscaped(), QFileInfo(reportPath).absoluteFilePath().toHtmlEscaped());
    }
    summary->setText(text);
    list->setPlainText(lines.join(QLatin1Char('\n')));
    retryButton->setEnabled(canRetry);
}
