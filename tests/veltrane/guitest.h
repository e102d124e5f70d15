#pragma once
// Helpers for tests that run real windows on the offscreen platform.
#include <QApplication>
#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace guitest {

// The process's application object, made once and kept to the end.
inline QApplication &app()
{
    static int argc = 1;
    static char name[] = "test_veltrane_window";
    static char *argv[] = {name, nullptr};
    static auto *instance = new QApplication(argc, argv);
    return *instance;
}

// Runs the event loop until `done` holds or the deadline passes.
inline bool waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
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

// True once every navigation has completed: no busy cursor is left.
inline bool idle()
{
    return waitUntil([] { return QApplication::overrideCursor() == nullptr; });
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
