#pragma once
// Waiting with the event loop running, for the tests and the benchmarks.
#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <functional>

namespace eventwait {

// Runs the event loop until `done` holds or `ms` have passed: for states
// that no signal announces.
inline bool until(const std::function<bool()> &done, int ms)
{
    return QTest::qWaitFor(done, ms);
}

// Runs the event loop until `done` holds, looking again at each emission of
// `signal` (one that the GUI thread emits at the end of an operation), at
// most `ms` in all. Nothing spins meanwhile.
template <class Sender, class Signal>
bool on(const Sender *sender, Signal signal, const std::function<bool()> &done, int ms)
{
    QSignalSpy spy(sender, signal);
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        spy.wait(int(deadline.remainingTime()));
    }
    return true;
}

// Until every navigation of the explorer window `w` has ended: no busy
// cursor is left. Each end emits sigCursorRestore.
template <class Explorer>
bool idle(const Explorer &w, int ms)
{
    return on(&w, &Explorer::sigCursorRestore, [] { return QApplication::overrideCursor() == nullptr; }, ms);
}

// Until the status bar reads `text`.
inline bool statusReads(const QStatusBar *bar, const QString &text, int ms)
{
    return on(bar, &QStatusBar::messageChanged, [&] { return bar->currentMessage() == text; }, ms);
}

} // namespace eventwait
