#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

// The part of WindowGuard that does not depend on the window's type: the
// cancel flag and the count of work in flight. Copies share one state.
class WorkTracker {
protected:
    struct State;

public:
    // Counts one piece of work in flight for as long as it exists (made on
    // any thread, ended on any thread).
    class Work {
    public:
        explicit Work(const WorkTracker &tracker);
        ~Work();
        Work(const Work &) = delete;
        Work &operator=(const Work &) = delete;

    private:
        std::shared_ptr<State> m_state;
    };

    // How long a window that goes waits for its cancelled work to clean up
    // (remove its temporary files); an aborted transfer ends well within it.
    static constexpr std::chrono::milliseconds CLOSE_WAIT{1000};

    WorkTracker();

    // `task`, for a thread to run later, counted as work from now until it
    // has run (not until the copy that the thread keeps is destroyed): the
    // window that goes meanwhile waits for it too.
    template <class Task>
    auto counted(Task task) const
    {
        return [work = std::make_shared<Work>(*this), task = std::move(task)]() mutable {
            const auto inFlight = std::move(work);
            return task();
        };
    }

    // Set once the work should stop: transfers check it for each chunk.
    const std::atomic<bool> *cancelFlag() const;
    void cancel();
    // True once no work is in flight; false when `deadline` came first.
    bool waitIdle(std::chrono::steady_clock::time_point deadline) const;

protected:
    std::mutex &windowMutex() const;
    bool attached() const;  // with windowMutex held
    void setDetached();

private:
    std::shared_ptr<State> m_state;
};

// Lets background work reach a window that may go before the work ends: the
// work reaches it while it exists and never after. The window makes the
// guard, hands copies to its tasks and calls windowGone() (or detach()) when
// it goes; the window's own signals stay the way texts reach the GUI thread.
template <class Window>
class WindowGuard : public WorkTracker {
public:
    explicit WindowGuard(Window *window) : m_window(window) {}

    // Calls fn(window) unless the window has gone; it can not go meanwhile.
    template <class Fn>
    void reach(Fn &&fn) const
    {
        std::lock_guard<std::mutex> lock(windowMutex());
        if (attached())
            fn(*m_window);
    }

    // Nothing reaches the window from here on; waits for a call in progress.
    void detach() { setDetached(); }

    // The window goes: detaches, cancels the work in flight and waits up to
    // `wait` for it to end. True when it did.
    bool windowGone(std::chrono::milliseconds wait = CLOSE_WAIT)
    {
        detach();
        cancel();
        return waitIdle(std::chrono::steady_clock::now() + wait);
    }

private:
    Window *m_window;
};
