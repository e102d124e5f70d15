#include "mirror/ui/mirrorWindow.h"

#include "meetings/foldercaption.h"

#include "cmdline/position.h"
#include "mirror/ui/downloader_ico.h"
#include "meetings/nameutil.h"
#include "widgets/elidedlabel.h"
#include "widgets/pressrouter.h"
#include "widgets/scalablefont.h"
#include "widgets/statusecho.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>


mirrorWindow::mirrorWindow(const std::string &baseurl_, const std::string &rfp_, const std::string &lfolder_,
                           const std::optional<std::string> &position, QWidget *parent)
    : QMainWindow(parent), baseurl(baseurl_), rfp(rfp_), lfolder(lfolder_)
{
    setupUi(this);
    // Between the To line and the status line, clear of the button.
    tSummary = new ElidedLabel(Qt::ElideRight, this);
    tSummary->setObjectName(QStringLiteral("tSummary"));
    tSummary->setGeometry(QRect(10, 80, 381, 20));
    // bStartClicked is virtual, so the controller's version runs.
    connect(bStart, &QPushButton::clicked, this, [this] { bStartClicked(); });

    setTitleMessage(QStringLiteral("Downloading from %1").arg(QString::fromStdString(baseurl)));
    setFrom(QString::fromStdString(rfp));
    setTo(QString::fromStdString(lfolder));
    pBar1->setValue(0);

    connect(this, &mirrorWindow::pBar1signal, pBar1, &QProgressBar::setValue);
    connect(this, &mirrorWindow::progress, this, &mirrorWindow::msgProgress);

    setWindowTitle(windowTitleFor(rfp));
    setWindowIcon(downloader_ico::get_icon());

    new PressRouter(tFrom, [this](QMouseEvent *e) { tFromClicked(e); });
    new PressRouter(tTo, [this](QMouseEvent *e) { tToClicked(e); });
    new PressRouter(tProgress, [this](QMouseEvent *e) { dispatchPress(e, [this] { tProgressLeftClicked(); }, [] {}); });

    if (const auto pos = cmdline::parsePosition(position))
        move(pos->first, pos->second);

    if (statusEchoEnabled()) {
        new ButtonTextEcho(bStart);
        echoStatus("status", tProgress->text());
    }

    show();
    setScalableFonts();
}

mirrorWindow::~mirrorWindow() = default;

QString mirrorWindow::windowTitleFor(const std::string &rfp)
{
    const QString title = QStringLiteral("Download Folder");
    const std::string caption = nameutil::folderCaption(rfp);
    return caption.empty() ? title : title + QStringLiteral(" - ") + QString::fromStdString(caption);
}

void mirrorWindow::setTitleMessage(const QString &text) { tTitle->setText(text); }

void mirrorWindow::setFrom(const QString &text) { tFrom->setText(text); }

void mirrorWindow::setTo(const QString &text) { tTo->setText(text); }

void mirrorWindow::setSummary(const QString &text)
{
    tSummary->setText(text);
    if (statusEchoEnabled())
        echoStatus("summary", text);
}

void mirrorWindow::msgProgress(const QString &text)
{
    tProgress->setText(text);
    if (statusEchoEnabled()) {
        // The button's text changes along with the status, before it; said
        // first, the lines come in the order the user sees them change.
        if (auto *echo = bStart->findChild<ButtonTextEcho *>(QString(), Qt::FindDirectChildrenOnly))
            echo->check();
        echoStatus("status", text);
    }
}

void mirrorWindow::progress_cb1(int percent) { emit pBar1signal(percent); }

void mirrorWindow::progress_msg(const std::string &msg) { emit progress(QString::fromStdString(msg)); }

void mirrorWindow::setScalableFonts()
{
    font = QFont(QStringLiteral("Calibri"), 10);
    if (QWindow *handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &mirrorWindow::updateFonts);
    updateFonts();
}

void mirrorWindow::updateFonts()
{
    font.setPointSize(scalableFontSize(this));
    for (QWidget *w : {static_cast<QWidget *>(tTo), static_cast<QWidget *>(tTitle), static_cast<QWidget *>(tFrom),
                       static_cast<QWidget *>(tProgress), static_cast<QWidget *>(bStart),
                       static_cast<QWidget *>(labelFrom), static_cast<QWidget *>(labelTo),
                       static_cast<QWidget *>(pBar1), static_cast<QWidget *>(tSummary)})
        w->setFont(font);
    repaint();
}

void mirrorWindow::bStartClicked() {}
void mirrorWindow::tFromClicked(QMouseEvent *event)
{
    dispatchPress(event, [this] { tFromLeftClicked(); }, [this] { tFromRightClicked(); });
}

void mirrorWindow::tToClicked(QMouseEvent *event)
{
    dispatchPress(event, [this] { tToLeftClicked(); }, [this] { tToRightClicked(); });
}

void mirrorWindow::tFromLeftClicked() {}
void mirrorWindow::tFromRightClicked() {}
void mirrorWindow::tToLeftClicked() {}
void mirrorWindow::tToRightClicked() {}
void mirrorWindow::tProgressLeftClicked() {}
