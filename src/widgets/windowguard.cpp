/*
 * Keeps the state that copies of a tracker share: the attached flag under one mutex, the work
 * count under another, and an atomic cancel flag. Work objects raise and lower the count, and
 * waitIdle() sleeps until it is zero or the deadline comes.
 */
#include "widgets/windowguard.h"

#include <condition_variable>

struct WorkTracker::State {
    std::mutex windowMutex;
    bool attached = true;
    std::atomic<bool> cancel{false};

    // Separate from windowMutex, so that work can begin and end while a call into the window holds
    // that one.
    std::mutex workMutex;
    std::condition_variable idle;
    int inFlight = 0;
};

WorkTracker::Work::Work(const WorkTracker &tracker) : m_state(tracker.m_state)
{
    std::lock_guard<std::mutex> lock(m_state->workMutex);
    ++m_state->inFlight;
}

WorkTracker::Work::~Work()
{
    std::lock_guard<std::mutex> lock(m_state->workMutex);
    if (--m_state->inFlight == 0)
        m_state->idle.notify_all();
}

WorkTracker::WorkTracker() : m_state(std::make_shared<State>()) {}

const std::atomic<bool> *WorkTracker::cancelFlag() const { return &m_state->cancel; }

void WorkTracker::cancel() { m_state->cancel = true; }

bool WorkTracker::waitIdle(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock<std::mutex> lock(m_state->workMutex);
    // Returns at once when the count is already zero.
    return m_state->idle.wait_until(lock, deadline, [this] { return m_state->inFlight == 0; });
}

std::mutex &WorkTracker::windowMutex() const { return m_state->windowMutex; }

bool WorkTracker::attached() const { return m_state->attached; }

void WorkTracker::setDetached()
{
    std::lock_guard<std::mutex> lock(m_state->windowMutex);
    m_state->attached = false;
}
