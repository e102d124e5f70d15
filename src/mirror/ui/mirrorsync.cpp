// The mirror window kept in sync: the same run again, by hand or every so
// many minutes, and what each run brought.
#include "mirror/ui/mirrorMain.h"

#include "mirror/ui/arrivalsdialog.h"
#include "mirror/mirror.h"
#include "platform/paths.h"
#include "text/printline.h"
#include "widgets/pressrouter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <filesystem>
#include <limits>

namespace {

// Minutes offered in the interval submenu. A remembered interval outside this list still drives
// the timer, but refreshSummary then leaves each entry unchecked, as it compares for equality.
constexpr int INTERVALS[] = {5, 15, 30, 60};

// Completes a phrase that ends in "every": 60 gives "hour", 15 gives "15 minutes".
QString everyText(int minutes)
{
    return minutes == 60 ? QStringLiteral("hour") : QStringLiteral("%1 minutes").arg(minutes);
}

// How long the desktop shows the notice.
constexpr int NOTICE_MS = 15000;

} // namespace

// Has to run before setSync, armSync or refreshSummary, which use the timer and the actions made
// here without a null check.
void mainWindow::buildStartMenu()
{
    // Single shot, so the pause is counted anew from each armSync and shots do not pile up behind
    // a long run.
    m_syncTimer = new QTimer(this);
    m_syncTimer->setSingleShot(true);
    connect(m_syncTimer, &QTimer::timeout, this, [this] {
        // The announced time has come; left in place, it would still be shown as the next sync by
        // a later refreshSummary.
        m_nextSync = QDateTime();
        // A run started meanwhile by hand re-arms the timer when it ends.
        if (canSyncAgain())
            syncAgain();
    });

    m_startMenu = new QMenu(this);
    m_syncAction = new QAction(QStringLiteral("Sync again"), this);
    m_syncAction->setShortcut(QKeySequence(Qt::Key_F5));
    m_syncAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_syncAction, &QAction::triggered, this, &mainWindow::syncAgain);
    addAction(m_syncAction);  // F5 anywhere in the window
    m_startMenu->addAction(m_syncAction);

    m_autoSyncAction = m_startMenu->addAction(QString());
    m_autoSyncAction->setCheckable(true);
    // Connected to triggered, not toggled: refreshSummary calls setChecked, which emits toggled,
    // and that would lead back into setSync. The interval stays as it was.
    connect(m_autoSyncAction, &QAction::triggered, this,
            [this](bool on) { setSync(syncsetting::Sync{on, m_sync.minutes}); });
    QMenu *intervals = m_startMenu->addMenu(QStringLiteral("Sync interval"));
    auto *group = new QActionGroup(intervals);
    for (const int minutes : INTERVALS) {
        QAction *a = intervals->addAction(QStringLiteral("Every ") + everyText(minutes));
        a->setCheckable(true);
        a->setData(minutes);
        group->addAction(a);
        // Picking an interval also switches the repeated sync on.
        connect(a, &QAction::triggered, this, [this, minutes] { setSync(syncsetting::Sync{true, minutes}); });
        m_intervalActions << a;
    }
    m_startMenu->addSeparator();
    m_retryAction = m_startMenu->addAction(QStringLiteral("Retry failed"), this, &mainWindow::retryFailed);
    m_showAction = m_startMenu->addAction(QStringLiteral("Show failures"), this, &mainWindow::showFailures);
    m_arrivalsAction =
        m_startMenu->addAction(QStringLiteral("Show new and changed files"), this, &mainWindow::showArrivals);

    bStart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bStart, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_syncAction->setEnabled(canSyncAgain());
        m_retryAction->setEnabled(canRetryFailed());
        m_showAction->setEnabled(!m_failureLines.isEmpty());
        m_arrivalsAction->setEnabled(!m_outcome.arrived.empty());
        // The position comes in the button's coordinates, while popup takes global ones.
        m_startMenu->popup(bStart->mapToGlobal(pos));
    });

    new PressRouter(tSummary, [this](QMouseEvent *) { showArrivals(); });

    // Comes last because refreshSummary writes to the actions created above.
    m_sync = syncsetting::read(platform::localPath(lfolder), source());
    refreshSummary();
}

std::string mainWindow::source() const
{
    // The same folder with or without its closing "/".
    std::string folder = rfp;
    // A lone "/" is kept: "/a/b//" becomes "/a/b", but "/" stays. Reading and saving the setting
    // both use this text, so they agree on it.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return baseurl + folder;
}

bool mainWindow::canSyncAgain() const { return state != mirrorMain::STATE_ONPROGRESS && !m_closing; }

// Shared by the menu, F5 and the timer. The check is repeated here because F5 can arrive during a
// run without the menu having been opened; it is then ignored.
void mainWindow::syncAgain()
{
    if (!canSyncAgain())
        return;
    bStart->setText(QStringLiteral("Stop"));
    // Set before start(), so that a further request meanwhile finds canSyncAgain() false.
    state = mirrorMain::STATE_ONPROGRESS;
    msgProgress(QStringLiteral("Downloading started"));
    start();
}

// Takes effect at once only when a run has ended or is paused. Before the first run nothing is
// armed, and during a run the timer waits for its end; the closing refresh shows the choice in
// those states too.
void mainWindow::setSync(const syncsetting::Sync &sync)
{
    m_sync = sync;
    saveSync();
    if (state == mirrorMain::STATE_FINISHED || state == mirrorMain::STATE_PAUSED)
        armSync();
    refreshSummary();
}

// A failed write is only printed: the choice still holds for this window.
void mainWindow::saveSync()
{
    const std::filesystem::path folder = platform::localPath(lfolder);
    std::error_code ec;
    // With the error code given, a path that can not be examined counts as no folder instead of
    // throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        // Kept once the first run has made the destination.
        m_syncUnsaved = true;
        return;
    }
    // Cleared before the write, so armSync does not repeat one that failed.
    m_syncUnsaved = false;
    if (const auto why = syncsetting::write(folder, source(), m_sync))
        remote::printLine("Can not remember the sync interval in " + lfolder + ": " + *why);
}

// Scales the intervals: with a length of 10 ms, "5 minutes" lasts 50 ms. A timer already running
// keeps its time until the next armSync.
void mainWindow::setMinuteLength(std::chrono::milliseconds length) { m_minute = length; }

// Starts the wait afresh from now, dropping any earlier one.
void mainWindow::armSync()
{
    // Makes up for a save put off while the destination did not exist.
    if (m_syncUnsaved)
        saveSync();
    // Stopped even when sync is off, which is how switching it off cancels a pending run.
    m_syncTimer->stop();
    m_nextSync = QDateTime();
    if (m_sync.on) {
        const auto interval = m_minute * m_sync.minutes;
        // QTimer takes an int of milliseconds, at most about 24 days; a longer interval is cut to
        // that rather than overflowing. 15 minutes of 60000 ms give 900000.
        m_syncTimer->start(int(std::min<long long>(interval.count(), std::numeric_limits<int>::max())));
        m_nextSync = QDateTime::currentDateTime().addMSecs(interval.count());
    }
    refreshSummary();
}

// Rebuilds the menu texts, check marks and summary line from the current state, so it can be
// called after any change.
void mainWindow::refreshSummary()
{
    m_autoSyncAction->setText(QStringLiteral("Sync every ") + everyText(m_sync.minutes));
    m_autoSyncAction->setChecked(m_sync.on);
    for (QAction *a : qAsConst(m_intervalActions))
        a->setChecked(a->data().toInt() == m_sync.minutes);

    // The base text is kept apart from the next sync, so repeated calls do not append twice. With
    // a base the line ends in "; next sync at 14:30", without one it reads "Next sync at 14:30".
    QString text = m_summaryBase;
    QString next;
    if (m_nextSync.isValid())
        next = QStringLiteral("next sync at ") + QLocale().toString(m_nextSync.time(), QLocale::ShortFormat);
    else if (m_sync.on && state == mirrorMain::STATE_READY)
        next = QStringLiteral("syncs every ") + everyText(m_sync.minutes) + QStringLiteral(" once started");
    if (!next.isEmpty())
        text = text.isEmpty() ? next.left(1).toUpper() + next.mid(1) : text + QStringLiteral("; ") + next;
    if (text != tSummary->text())
        setSummary(text);

    // Looks like a link under the same condition on which showArrivals opens the list.
    const bool listed = !m_outcome.arrived.empty();
    tSummary->setToolTip(listed ? QStringLiteral("Click for the list of new and changed files") : QString());
    tSummary->setCursor(listed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    tSummary->setStyleSheet(listed ? QStringLiteral("color: palette(link); text-decoration: underline;")
                                   : QString());
}

// A run that copied nothing to report on (copied is false) leaves the earlier text and list
// standing. The outcome is stored before the notice goes out, because a click on the notice opens
// the list from it.
void mainWindow::showArrived(const CopyOutcome &outcome)
{
    if (!outcome.copied)
        return;
    m_outcome = outcome;
    m_summaryBase = QString::fromStdString(arrivalText(outcome));
    remote::printLine(m_summaryBase.toStdString());
    // A list created earlier is refilled, but not brought up.
    if (m_arrivals)
        m_arrivals->setArrivals(m_outcome, QString::fromStdString(lfolder));
    refreshSummary();
    notifyNewFiles(outcome);
}

// Leaves m_outcome alone, so the list of the last reported run stays available. The bar's first 10
// points precede the copy: 50 of 200 in place is 25 percent, 25 * 9 / 10 is 22, and the bar shows
// 32. A total of 0 leaves the bar as it is.
void mainWindow::showStopped(const CopyOutcome &outcome)
{
    m_summaryBase = QString::fromStdString(stoppedText(outcome));
    // The share done when the copy stopped, on the scale of the run's bar.
    if (outcome.copied && outcome.total > 0)
        pBar1->setValue(10 + int(double(outcome.inPlace) / double(outcome.total) * 100) * 9 / 10);
    refreshSummary();
}

void mainWindow::notifyNewFiles(const CopyOutcome &outcome)
{
    // The user looking at this window, or at one of its lists, has seen it.
    const QWidget *active = QApplication::activeWindow();
    if (outcome.newFiles <= 0 || (active && (active == this || isAncestorOf(active))))
        return;
    // Stored ahead of the tray checks, so it is set even on a desktop without a tray.
    m_lastNotice = QString::fromStdString(newFilesNotice(outcome));
    QApplication::alert(this);
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return;
    // Made at the first notice and reused, so the two signals are connected only once.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        const auto bringUp = [this] {
            // Brings the window back from being minimized; raise alone would not.
            showNormal();
            raise();
            activateWindow();
            showArrivals();
        };
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, bringUp);
        connect(m_tray, &QSystemTrayIcon::activated, this, bringUp);
    }
    m_tray->setToolTip(windowTitle());
    // Has to precede showMessage, which shows nothing for a hidden icon.
    m_tray->show();
    m_tray->showMessage(windowTitle(), m_lastNotice, QSystemTrayIcon::Information, NOTICE_MS);
}

// ActivationChange comes on losing the focus as well as on gaining it, hence the test for the
// active window. The tray icon is null until the first notice.
void mainWindow::changeEvent(QEvent *event)
{
    mirrorWindow::changeEvent(event);
    // The tray icon stands only for news the user has not seen yet.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_tray)
        m_tray->hide();
}

void mainWindow::showArrivals()
{
    if (m_outcome.arrived.empty())
        return;
    // One dialog serves the window's whole life; it is refilled at each opening.
    if (!m_arrivals)
        m_arrivals = new ArrivalsDialog(this);
    m_arrivals->setArrivals(m_outcome, QString::fromStdString(lfolder));
    m_arrivals->show();
    m_arrivals->raise();
    m_arrivals->activateWindow();
}

// Null until the list has been opened for the first time.
ArrivalsDialog *mainWindow::arrivalsDialog() const { return m_arrivals; }
