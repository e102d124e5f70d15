#pragma once
#include <QObject>

#include <functional>

class QThread;

// A background task: runs one function on a thread of its own and reports
// its end on the thread that created the task (the GUI thread).
class Agent : public QObject {
    Q_OBJECT
public:
    explicit Agent(std::function<bool()> fn);
    ~Agent() override;

    // Starts the thread. Connect to the signals before calling it.
    void start();

signals:
    void finished();
    void finished_flag(bool result);

private:
    std::function<bool()> m_fn;
    QThread *m_thread = nullptr;
};

// Runs `fn` in the background. `onFinished` and `onFinishedFlag` run on the
// thread of `context` once `fn` has returned, unless `context` is gone by
// then. An error that escapes `fn` ends the task without its callbacks.
Agent *perform(QObject *context, std::function<bool()> fn,
               std::function<void(bool)> onFinishedFlag = {},
               std::function<void()> onFinished = {});
