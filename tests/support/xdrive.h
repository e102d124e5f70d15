#pragma once
// Helpers for programs that drive the real executable on an X display
// (under xvfb-run): finding its windows, screenshots, closing them, real
// pointer and key events through xdotool, and following what the program
// prints while it runs.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

// Last: the X11 headers define names (None, Bool, Status) that clash with
// Qt's and the standard library's.
#include <X11/Xlib.h>

namespace xdrive {

// The display of $DISPLAY; ends the program when there is none.
Display *display();

std::string windowName(Window w);

// The mapped top-level windows whose title begins with `prefix`.
std::vector<Window> windowsTitled(const std::string &prefix);

// The process that owns the window (_NET_WM_PID), 0 when it does not say.
long windowPid(Window w);

// Polls `condition` until it holds or `timeout` has passed.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

// Saves the window's content as a PNG and prints a line naming it.
void shoot(Window w, const std::string &file);
// The same once the content has stopped changing (a freshly shown or
// uncovered window is being painted), or at the deadline.
void shootSettled(Window w, const std::string &file, std::chrono::milliseconds timeout = std::chrono::seconds(3));

// What the window manager's close button sends.
void closeWindow(Window w);

// Whether a process of that id still runs (a zombie has ended).
bool processRuns(long pid);

// Input through the XTEST extension, as a user's devices make it. Each
// throws StepFailed when xdotool does not succeed.
void xdotool(const QStringList &args);
// A press and release of the left button `count` times at (x, y), window
// pixels.
void clickAt(Window w, int x, int y, int count = 1);
// A rectangle of the screen, in its pixels.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};
// The same at the middle of `r`, a rectangle of the screen (what the
// program reports with Followed::placeOf).
void clickOn(const Rect &r, int count = 1);
// Gives the window the keyboard focus (there is no window manager to do it
// on a click), then sends the keys, e.g. "alt+Left".
void pressKeys(Window w, const QStringList &keys);
// Types the text into whatever has the focus.
void typeText(const QString &text);

// What a failed step throws; the walk names the step.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws StepFailed with `why` unless `condition` holds.
void check(bool condition, const std::string &why);

// A program under test. Its standard output and error go to a log file,
// read back as it grows, line by line.
class Followed {
public:
    Followed(std::string name, std::string logFile);
    ~Followed();  // kills the program if it still runs
    Followed(const Followed &) = delete;
    Followed &operator=(const Followed &) = delete;

    void start(const QString &program, const QStringList &args, const QProcessEnvironment &env);
    const std::string &name() const { return m_name; }
    qint64 pid() const { return m_process.processId(); }
    const std::string &logFile() const { return m_log; }

    // Still running; a program that ended is reaped here.
    bool alive();
    // How it ended: "exit status 0", "killed by a signal" ...
    std::string endText();
    // Waits up to `timeout` for the end; true once it has ended.
    bool waitEnded(std::chrono::milliseconds timeout);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    void kill();

    // The lines read so far, after reading what came since.
    const std::vector<std::string> &lines();
    // The number of lines now: the place from which to wait for a new one.
    std::size_t mark() { return lines().size(); }
    // The first line from `from` on that `pattern` matches (regex_search),
    // waiting up to `timeout` for it.
    std::optional<std::string> waitLine(const std::regex &pattern, std::size_t from,
                                        std::chrono::milliseconds timeout);
    // Where the program says `name` is on the screen (the line
    // "place: <name> <x> <y> <width> <height>" that the windows print with
    // the status echo). The program prints a place again only when it moves,
    // so: the newest such line from `from` on, waiting up to `timeout` for
    // one, else the newest before `from`. Throws StepFailed naming what it
    // looked for and the places it was told of.
    Rect placeOf(const std::string &name, std::size_t from,
                 std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // The last status line ("status: ..."), without its prefix.
    std::string lastStatus();
    // A sanitizer's report in the log, or nothing.
    std::optional<std::string> sanitizerReport();
    std::string tail(std::size_t count);

private:
    void readMore();

    std::string m_name;
    std::string m_log;
    QProcess m_process;
    std::uint64_t m_readTo = 0;
    std::string m_partial;
    std::vector<std::string> m_lines;
};

// Escapes text for use in a regular expression.
std::string literal(const std::string &text);

// Runs the steps of a walk in turn, printing each as it passes; after each,
// the programs it watches must still run and be free of sanitizer reports.
class Walk {
public:
    // A failed step leaves a screenshot of the whole screen in `shots`
    // (when given): failed-<walk>-<step number>.png.
    explicit Walk(std::string name, std::string shots = {}) : m_name(std::move(name)), m_shots(std::move(shots)) {}
    void watch(Followed &program);
    void unwatch(Followed &program);
    // Runs `body`, whose text tells what it saw. A failure is printed as
    // "FAILED: <walk>: <step>: <why>" with the end of the watched logs, and
    // the result is false; the walk should end then.
    bool step(const std::string &name, const std::function<std::string()> &body);
    // Checks the watched programs now (a step does so at its end).
    void checkWatched();

private:
    std::string m_name;
    std::string m_shots;
    std::vector<Followed *> m_watched;
    std::vector<Followed *> m_seen;
    int m_number = 0;
};

} // namespace xdrive
