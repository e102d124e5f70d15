#include "mirror/ui/mirrorMain.h"

#include "mirror/ui/arrivalsdialog.h"
#include "mirror/ui/failuredialog.h"
#include "mirror/mconfig.h"
#include "mirror/mirror.h"
#include "mirror/mutil.h"
#include "text/urlencode.h"
#include "widgets/discoverywait.h"
#include "widgets/perform.h"
#include "widgets/windowguard.h"

#include <QApplication>
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>

// One run: its own stop flag and engine, shared by the window and the
// run's thread, and the news of its end.
struct mainWindow::Run {
    explicit Run(const WindowGuard<mirrorWindow> &guard) : inFlight(std::in_place, guard) {}

    std::atomic<bool> shouldstop{false};
    std::shared_ptr<Mirror> engine;  // std::atomic_load/atomic_store only

    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;

    QPointer<Agent> task;  // GUI thread only; gone once the completion was delivered or dropped
    std::string error;     // what escaped the engine; written before the end, read after
    // Counted from its start on the GUI thread, so that a closing window
    // waits for a run whose thread has not begun yet.
    std::optional<WorkTracker::Work> inFlight;

    std::shared_ptr<Mirror> mirror() const { return std::atomic_load(&engine); }

    void setEnded()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        cv.notify_all();
        inFlight.reset();
    }

    bool hasEnded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ended;
    }

    void waitEnded() // no deadline: the previous run always ends once stopped
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return ended; });
    }
};

namespace {

// Lines of the failure list in the status line's tool tip.
constexpr int TOOLTIP_LINES = 40;

struct RunTexts {
    std::string baseurl;
    std::string rfp;
    std::string lfolder;
};

} // namespace

mainWindow::mainWindow(const std::string &baseurl_, const std::string &rfp_, const std::string &lfolder_,
                       const std::optional<std::string> &position, QWidget *parent)
    : mirrorWindow(baseurl_, rfp_, lfolder_, position, parent), m_guard(this)
{
    buildStartMenu();
    state = mirrorMain::STATE_READY;
    sayWhileDiscovering(
        this, [] { return mconfig::proxy().discovering(); }, QString::fromUtf8(remote::LOOKING_FOR_PROXY),
        {[this] { return tProgress->text(); }, [this](const QString &text) { msgProgress(text); }});
}

mainWindow::~mainWindow()
{
    stopRuns();
    m_guard.detach();
}

bool mainWindow::shouldstop() const { return m_run && m_run->shouldstop; }

std::shared_ptr<Mirror> mainWindow::mirror() const { return m_run ? m_run->mirror() : nullptr; }

bool mainWindow::running() const
{
    for (const auto &run : m_runs)
        if (run->task || !run->hasEnded())
            return true;
    return false;
}

void mainWindow::bStartClicked()
{
    switch (state) {
    case mirrorMain::STATE_READY:
        bStart->setText(QStringLiteral("Stop"));
        state = mirrorMain::STATE_ONPROGRESS;
        msgProgress(QStringLiteral("Downloading started"));
        start();
        break;
    case mirrorMain::STATE_ONPROGRESS:
        bStart->setText(QStringLiteral("Restart"));
        state = mirrorMain::STATE_PAUSED;
        pause();
        msgProgress(QStringLiteral("Downloading paused"));
        break;
    case mirrorMain::STATE_PAUSED:
        bStart->setText(QStringLiteral("Stop"));
        state = mirrorMain::STATE_ONPROGRESS;
        msgProgress(QStringLiteral("Downloading started"));
        resume();
        break;
    case mirrorMain::STATE_FINISHED:
        msgProgress(QStringLiteral("Opening the local folder"));
        openFolder();
        break;
    }
}

void mainWindow::start() { startRun(nullptr); }

void mainWindow::startRun(const std::shared_ptr<Mirror> &retryOf)
{
    clearOutcome();
    auto run = std::make_shared<Run>(m_guard);
    // Runs are kept apart: this run's phases begin only after the previous
    // run has ended, so two engines never write the same files at once.
    std::shared_ptr<Run> previous = m_run;
    m_run = run;
    m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(),
                                [](const auto &r) { return !r->task && r->hasEnded(); }),
                 m_runs.end());
    m_runs.push_back(run);

    const RunTexts texts{baseurl, rfp, lfolder};
    // A run may outlive its window when the window is closed mid-run.
    const WindowGuard<mirrorWindow> guard = m_guard;
    const auto message = [guard](const std::string &text) {
        guard.reach([&](mirrorWindow &w) { w.progress_msg(text); });
    };
    // Once stopped, the bar keeps the share done: the engine's last report
    // of 100 after a stop does not reach it.
    const std::weak_ptr<Run> weakRun = run;
    const auto percent = [guard, weakRun](int value) {
        if (const std::shared_ptr<Run> r = weakRun.lock(); r && r->shouldstop && value != 0)
            return;
        guard.reach([&](mirrorWindow &w) { w.progress_cb1(value); });
    };
    auto body = [run, previous, retryOf, message, percent, texts]() mutable {
        struct EndNotice {
            Run &run;
            ~EndNotice() { run.setEnded(); }
        } notice{*run};
        if (previous) {
            previous->waitEnded();
            previous.reset();
        }
        // Whatever escapes the engine ends this run with its text; the
        // window must never wait for a completion that does not come.
        try {
            auto engine = std::make_shared<Mirror>(message);
            if (retryOf)
                engine->retryFailed(*retryOf);
            std::atomic_store(&run->engine, engine);
            percent(0);
            // Started before the proxy is known: the run waits for it.
            if (mconfig::proxy().discovering()) {
                message(remote::LOOKING_FOR_PROXY);
                mconfig::proxy().awaitDiscovery(&run->shouldstop);
            }
            if (!run->shouldstop) {
                message("Discovering the folder structure.");
                engine->read(texts.baseurl, texts.rfp, [percent](int x) { percent(x / 10); });
            }
            if (!run->shouldstop && !engine->fatalError()) {
                message("Starting downloading files.");
                engine->copy(texts.lfolder, [percent](int x) { percent(10 + x * 9 / 10); });
            }
        } catch (const std::exception &e) {
            run->error = e.what();
        } catch (...) {
            run->error = "unknown error";
        }
        return true;
    };
    run->task = perform(this, std::move(body), {}, [this, run] { runCompleted(run); });
}

void mainWindow::resume() { start(); }

void mainWindow::pause()
{
    if (!m_run)
        return;
    m_run->shouldstop = true;
    if (const std::shared_ptr<Mirror> engine = m_run->mirror())
        engine->pause();
}

void mainWindow::runCompleted(const std::shared_ptr<Run> &run)
{
    if (run != m_run)
        return;
    const std::shared_ptr<Mirror> engine = run->mirror();
    if (run->shouldstop) {
        msgProgress(QStringLiteral("Paused"));
        showStopped(engine ? engine->outcome() : CopyOutcome{});
        return;
    }
    std::optional<std::string> fatal = engine ? engine->fatalError() : std::nullopt;
    if (!run->error.empty())
        fatal = run->error;
    if (fatal) {
        // Nothing was copied: the run can only be started again.
        bStart->setText(QStringLiteral("Restart"));
        state = mirrorMain::STATE_PAUSED;
        msgProgress(QString::fromStdString("ERROR: " + *fatal));
    } else {
        bStart->setText(QStringLiteral("Open"));
        state = mirrorMain::STATE_FINISHED;
    }
    if (engine)
        showOutcome(engine, !fatal);
    if (engine && !fatal)
        showArrived(engine->outcome());
    // A server that could not be reached is tried again at the next sync.
    armSync();
}

void mainWindow::showOutcome(const std::shared_ptr<Mirror> &engine, bool canRetry)
{
    const std::vector<MirrorFailure> failures = engine->failures();
    if (failures.empty())
        return;
    m_lastEngine = canRetry ? engine : nullptr;
    for (const auto &f : failures)
        m_failureLines << QString::fromStdString(failureLine(f));
    if (const std::size_t more = engine->unlistedFailures())
        m_failureLines << QStringLiteral("... and %1 more, not kept in the list").arg(more);
    m_reportPath = QString::fromStdString(engine->reportPath());

    QStringList shown = m_failureLines.mid(0, TOOLTIP_LINES);
    if (m_failureLines.size() > TOOLTIP_LINES)
        shown << QStringLiteral("... and %1 more").arg(m_failureLines.size() - TOOLTIP_LINES);
    QString tip = QStringLiteral("Click for the list of failures");
    if (canRetry)
        tip += QStringLiteral("; right-click the button to retry them");
    tip += QStringLiteral(".\n\n") + shown.join(QLatin1Char('\n'));
    // The status line reads as a link: it opens the list.
    tProgress->setToolTip(tip);
    tProgress->setCursor(Qt::PointingHandCursor);
    tProgress->setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline;"));
    if (canRetry)
        bStart->setToolTip(QStringLiteral("Right-click: Retry failed"));
}

void mainWindow::clearOutcome()
{
    m_syncTimer->stop();
    m_nextSync = QDateTime();
    m_summaryBase.clear();
    refreshSummary();
    m_lastEngine.reset();
    m_failureLines.clear();
    m_reportPath.clear();
    tProgress->setToolTip(QString());
    tProgress->unsetCursor();
    tProgress->setStyleSheet(QString());
    bStart->setToolTip(QString());
    if (m_dialog)
        m_dialog->close();
}

bool mainWindow::canRetryFailed() const
{
    return state == mirrorMain::STATE_FINISHED && m_lastEngine && !m_failureLines.isEmpty();
}

void mainWindow::retryFailed()
{
    if (!canRetryFailed())
        return;
    const std::shared_ptr<Mirror> previous = m_lastEngine;
    bStart->setText(QStringLiteral("Stop"));
    state = mirrorMain::STATE_ONPROGRESS;
    msgProgress(QStringLiteral("Retrying the failed files and folders"));
    startRun(previous);
}

void mainWindow::showFailures()
{
    if (m_failureLines.isEmpty())
        return;
    if (!m_dialog) {
        m_dialog = new FailureDialog(this);
        connect(m_dialog, &FailureDialog::retryRequested, this, &mainWindow::retryFailed);
    }
    m_dialog->setFailures(m_failureLines, m_reportPath, canRetryFailed());
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void mainWindow::tProgressLeftClicked() { showFailures(); }

FailureDialog *mainWindow::failureDialog() const { return m_dialog; }

bool mainWindow::waitRunsEnded(std::chrono::steady_clock::time_point deadline)
{
    return m_guard.waitIdle(deadline);
}

namespace {

// The desktop's failures name what they could not open themselves.
void printOpenFailure(const std::string &target, const std::exception &e)
{
    const std::string reason = e.what();
    if (reason.rfind("Can not open", 0) == 0)
        std::cout << reason << std::endl;
    else
        std::cout << "Can not open " << target << ": " << reason << std::endl;
}

} // namespace

void mainWindow::openFolder()
{
    try {
        mutil::os_open(lfolder);
    } catch (const std::exception &e) {
        printOpenFailure(lfolder, e);
    }
}

void mainWindow::tFromRightClicked()
{
    const std::string url = baseurl + remote::percent_encode(rfp);
    try {
        mutil::startfile(url);
    } catch (const std::exception &e) {
        printOpenFailure(url, e);
    }
}

void mainWindow::tToRightClicked() { openFolder(); }

void mainWindow::closeEvent(QCloseEvent *event)
{
    // The window goes at once; the process follows when the runs have ended.
    hide();
    m_syncTimer->stop();
    stopRuns();
    event->accept();
}

void mainWindow::stopRuns()
{
    if (m_closing)
        return;
    m_closing = true;
    // Each run has its own stop flag; the engine's abort ends its transfers.
    for (const auto &run : m_runs) {
        run->shouldstop = true;
        if (const std::shared_ptr<Mirror> engine = run->mirror())
            engine->abort();
    }
    m_guard.waitIdle(std::chrono::steady_clock::now() + WorkTracker::CLOSE_WAIT);
}

namespace mirrorMain {

void main(std::optional<cmdline::Args> args, const std::optional<std::string> &proxyaddr)
{
    if (cmdline::given(proxyaddr))
        mconfig::setProxyConfiguration(proxyaddr);
    if (!args)
        args = cmdline::parse();
    if (!cmdline::given(args->baseurl) || !cmdline::given(args->rfp) || !cmdline::given(args->lfolder)) {
        // The proxy lines come first, as they do when discovery ends before
        // the window would show.
        mconfig::proxy().awaitDiscovery();
        cmdline::refuse("Error: --baseurl, --rfp, --lfolder must be present", std::cout, 1);
    }

    std::unique_ptr<QApplication> ownApp;
    if (!QCoreApplication::instance()) {
        // QApplication keeps argc and argv for its whole life.
        static std::vector<std::string> texts = cmdline::processArguments();
        static std::vector<char *> argv;
        static int argc = 0;
        if (texts.empty())
            texts.push_back("kestrune");
        argv.clear();
        for (auto &t : texts)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        argc = static_cast<int>(texts.size());
        ownApp = std::make_unique<QApplication>(argc, argv.data());
    }

    mainWindow window(*args->baseurl, *args->rfp, *args->lfolder, args->geo);
    QApplication::exec();
    // A worker still inside the HTTP library when the process exits would
    // race the TLS library's clean-up at exit; the runs were stopped when
    // the window closed and end within moments. Should one not, the process
    // ends without that clean-up rather than crash in it.
    if (!window.waitRunsEnded(std::chrono::steady_clock::now() + std::chrono::seconds(3))) {
        std::cout << std::flush;
        std::_Exit(0);
    }
}

} // namespace mirrorMain
