#pragma once
#include "cmdline/cmdline.h"
#include "mirror/mirrorWindow.h"
#include "widgets/windowguard.h"

#include <QPointer>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FailureDialog;
class Mirror;
class QAction;
class QCloseEvent;
class QMenu;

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

    // Waits until every run has ended (their threads are out of the HTTP
    // library), at most until `deadline`.
    [[nodiscard]] bool waitRunsEnded(std::chrono::steady_clock::time_point deadline);

protected:
    void tFromRightClicked() override;
    void tToRightClicked() override;
    void tProgressLeftClicked() override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Run;

    void startRun(const std::shared_ptr<Mirror> &retryOf);
    void runCompleted(const std::shared_ptr<Run> &run);
    void showOutcome(const std::shared_ptr<Mirror> &engine, bool canRetry);
    void clearOutcome();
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
};
