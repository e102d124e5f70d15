#pragma once
// Helpers for tests that run real windows on the offscreen platform.
#include "eventwait.h"

#include <QApplication>
#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include <functional>
#include <memory>

namespace guitest {

// The longest wait: enough for a loaded machine.
inline constexpr int WAIT_MS = 30000;

// The application object, made on first use. It goes when the test program
// ends but before the program's static objects do: Qt runs its clean-up
// routines (those of the SQL module among them) when it goes, and they use
// module state that static destruction would already have taken.
class Application : public testing::Environment {
public:
    QApplication &get()
    {
        static int argc = 1;
        static char name[] = "kestrune-test";
        static char *argv[] = {name, nullptr};
        if (!m_app)
            m_app = std::make_unique<QApplication>(argc, argv);
        return *m_app;
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

inline Application *const APPLICATION =
    static_cast<Application *>(testing::AddGlobalTestEnvironment(new Application));

inline QApplication &app() { return APPLICATION->get(); }

// Runs the event loop until `done` holds or `ms` have passed: for states
// that no signal announces.
inline bool waitUntil(const std::function<bool()> &done, int ms = WAIT_MS)
{
    return eventwait::until(done, ms);
}

// Runs the event loop until `done` holds, looking again at each emission of
// `signal` (one that the GUI thread emits at the end of an operation), at
// most `ms` in all.
template <class Sender, class Signal>
bool waitOn(const Sender *sender, Signal signal, const std::function<bool()> &done, int ms = WAIT_MS)
{
    return eventwait::on(sender, signal, done, ms);
}

// Until `done` holds, looking again at each new text of the status bar.
// The whole message of a window's status line (`statusbar`), as text.
template <class Window>
std::string status(const Window &w)
{
    return w.statusbar->currentMessage().toStdString();
}

inline bool waitOnStatus(const QStatusBar *bar, const std::function<bool()> &done, int ms = WAIT_MS)
{
    return waitOn(bar, &QStatusBar::messageChanged, done, ms);
}

// True once every navigation of the explorer window `w` has completed: no
// busy cursor is left. Each completion emits sigCursorRestore.
template <class Explorer>
bool idle(const Explorer &w, int ms = WAIT_MS)
{
    return eventwait::idle(w, ms);
}

// The row whose name column reads `name`, or -1.
inline int rowNamed(const QTableView *view, const QString &name)
{
    const QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == name)
            return r;
    return -1;
}

// Makes `w` the active window, so that its keyboard shortcuts fire.
inline void activate(QWidget &w)
{
    w.activateWindow();
    QApplication::setActiveWindow(&w);
}

// Keeps every test away from the real per-user folders and makes the
// application object before the first test.
class IsolatedHome : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qunsetenv("APPDATA");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        app();
    }

private:
    QTemporaryDir m_home;
};

} // namespace guitest
