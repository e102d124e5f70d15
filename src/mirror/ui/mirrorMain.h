#pragma once
#include "cmdline/cmdline.h"
#include "mirror/copyoutcome.h"
#include "mirror/ui/mirrorWindow.h"
#include "mirror/syncsetting.h"
#include "widgets/windowguard.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ArrivalsDialog;
class FailureDialog;
class Mirror;
class QAction;
class QCloseEvent;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace mirrorMain {

constexpr int STATE_READY = 0;
constexpr int STATE_ONPROGRESS = 1;
constexpr int STATE_PAUSED = 2;
constexpr int STATE_FINISHED = 3;

// Mirror mode: configures the mirror's proxy, checks the options, opens
// the window and runs the event loop.
void main(std::optional<cmdline::Args> args, const std::optional<std::string> &proxyaddr);

} // namespace mirrorMain

// The mirror's controller window: one button that starts, stops, restarts
// and finally opens the local copy; each run drives a new engine on a
// background task.
class mainWindow : public mirrorWindow {
    Q_OBJECT
public:
    mainWindow(const std::string &baseurl, const std::string &rfp, const std::string &lfolder,
               const std::optional<std::string> &position, QWidget *parent = nullptr);
    ~mainWindow() override;

    int state = mirrorMain::STATE_READY;

    // The current run's stop flag and engine (absent until a run made one).
    bool shouldstop() const;
    std::shared_ptr<Mirror> mirror() const;
    // True while some run has not ended or its completion is still due.
    bool running() const;

    void bStartClicked() override;
    void start();
    void resume();
    void pause();
    void openFolder();

    // After a run that ended with failures: one line each, and the file
    // they were written to.
    QStringList failureLines() const { return m_failureLines; }
    QString failureReportPath() const { return m_reportPath; }
    // Starts a run that lists again only the folders and fetches only the
    // files that failed in the last one (after it ended, not after a stop).
    bool canRetryFailed() const;
    void retryFailed();
    // The list of failures in a small window of its own.
    void showFailures();
    FailureDialog *failureDialog() const;
    // The button's right-click menu.
    QMenu *startMenu() const { return m_startMenu; }
    QAction *retryAction() const { return m_retryAction; }

    // Runs the same mirror again in this window (F5): only what is new or
    // changed on the server is fetched. Not while a run goes on.
    bool canSyncAgain() const;
    void syncAgain();
    QAction *syncAction() const { return m_syncAction; }
    QAction *autoSyncAction() const { return m_autoSyncAction; }
    QList<QAction *> intervalActions() const { return m_intervalActions; }

    // Syncing by itself every so many minutes after each run that ended,
    // as remembered in the destination's record.
    syncsetting::Sync sync() const { return m_sync; }
    void setSync(const syncsetting::Sync &sync);
    // When the next sync starts; null when none is due.
    QDateTime nextSync() const { return m_nextSync; }
    // How long a minute of the sync interval lasts (a minute unless set).
    void setMinuteLength(std::chrono::milliseconds length);

    // What the last run that reached its copy phase did with the files, and
    // the list of those it brought.
    const CopyOutcome &lastOutcome() const { return m_outcome; }
    void showArrivals();
    ArrivalsDialog *arrivalsDialog() const;
    // The desktop notice of the last run that brought new documents while
    // the window was not active (given to the tray where there is one).
    QString lastNotice() const { return m_lastNotice; }

    // Waits until every run has ended (their threads are out of the HTTP
    // library), at most until `deadline`.
    [[nodiscard]] bool waitRunsEnded(std::chrono::steady_clock::time_point deadline);

protected:
    void tFromRightClicked() override;
    void tToRightClicked() override;
    void tProgressLeftClicked() override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Run;

    void startRun(const std::shared_ptr<Mirror> &retryOf);
    void runCompleted(const std::shared_ptr<Run> &run);
    void showOutcome(const std::shared_ptr<Mirror> &engine, bool canRetry);
    void clearOutcome();
    // The end of a run, for the line above the status line and the sync
    // schedule.
    void showArrived(const CopyOutcome &outcome);
    void showStopped(const CopyOutcome &outcome);
    void notifyNewFiles(const CopyOutcome &outcome);
    void armSync();
    void refreshSummary();
    void saveSync();
    void buildStartMenu();
    std::string source() const;
    // Stops every run that has not ended, aborting transfers in flight, and
    // waits a little for them to end. Once: the window is going away.
    void stopRuns();

    WindowGuard<mirrorWindow> m_guard;
    std::shared_ptr<Run> m_run;
    std::vector<std::shared_ptr<Run>> m_runs;
    bool m_closing = false;

    std::shared_ptr<Mirror> m_lastEngine;  // of the last run that ended with failures
    QStringList m_failureLines;
    QString m_reportPath;
    QPointer<FailureDialog> m_dialog;
    QMenu *m_startMenu = nullptr;
    QAction *m_retryAction = nullptr;
    QAction *m_showAction = nullptr;
    QAction *m_syncAction = nullptr;
    QAction *m_autoSyncAction = nullptr;
    QAction *m_arrivalsAction = nullptr;
    QList<QAction *> m_intervalActions;

    syncsetting::Sync m_sync;
    bool m_syncUnsaved = false;  // chosen before the destination existed
    QTimer *m_syncTimer = nullptr;
    QDateTime m_nextSync;
    std::chrono::milliseconds m_minute{60000};
    QString m_summaryBase;

    CopyOutcome m_outcome;
    QPointer<ArrivalsDialog> m_arrivals;
    QPointer<QSystemTrayIcon> m_tray;
    QString m_lastNotice;
};
