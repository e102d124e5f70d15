#pragma once
// Helpers for tests that run real windows on the offscreen platform.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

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

// True once every navigation has completed: no busy cursor is left.
inline bool idle()
{
    return waitUntil([] { return QApplication::overrideCursor() == nullptr; });
}

} // namespace guitest
