/*
 * Runs a function on a thread of its own and brings the outcome back through a queued call.
 * perform() makes an Agent, connects the callbacks and starts it; the queued call emits the
 * signals and then deletes the agent. The creating thread therefore needs a running event loop,
 * and the pointer that perform() returns must not be kept beyond that call.
 */
#include "widgets/perform.h"

#include <QThread>

#include <exception>
#include <iostream>

Agent::Agent(std::function<bool()> fn) : m_fn(std::move(fn)) {}

Agent::~Agent() = default;

void Agent::start()
{
    // The agent stays on the creating thread; the worker only posts the
    // outcome back to it, so the signals are emitted there.
    m_thread = QThread::create([this] {
        bool result = false;
        try {
            result = m_fn();
        } catch (const std::exception &e) {
            std::cout << std::string("Background task failed: ") + e.what() + "\n" << std::flush;
            // Deletion is posted too, so that the agent goes on its own thread and not on the
            // worker.
            QMetaObject::invokeMethod(this, [this] { deleteLater(); }, Qt::QueuedConnection);
            return;
        } catch (...) {
            std::cout << "Background task failed" << std::endl;
            QMetaObject::invokeMethod(this, [this] { deleteLater(); }, Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // This order makes onFinished run before onFinishedFlag.
                emit finished();
                emit finished_flag(result);
                deleteLater();
            },
            Qt::QueuedConnection);
    });
    // The thread object outlives the agent if need be and deletes itself once it has ended.
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

Agent *perform(QObject *context, std::function<bool()> fn, std::function<void(bool)> onFinishedFlag,
               std::function<void()> onFinished)
{
    auto *agent = new Agent(std::move(fn));
    if (onFinished)
        QObject::connect(agent, &Agent::finished, context, std::move(onFinished));
    if (onFinishedFlag)
        QObject::connect(agent, &Agent::finished_flag, context, std::move(onFinishedFlag));
    agent->start();
    return agent;
}
