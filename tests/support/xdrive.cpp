// Qt and the standard library first: the X11 headers define names that
// clash with theirs.
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <thread>

#include <signal.h>

#include "xdrive.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace xdrive {

namespace {

// Windows come and go under the driver's feet (a closing program's window
// between a query and the next look at it): such a request fails and is
// taken as "no such window" instead of ending the driver, as Xlib's default
// handler would.
int tolerateGoneWindows(Display *, XErrorEvent *e)
{
    if (e->error_code != BadWindow && e->error_code != BadDrawable && e->error_code != BadMatch)
        std::cerr << "X error " << int(e->error_code) << " (request " << int(e->request_code) << ")" << std::endl;
    return 0;
}

} // namespace

Display *display()
{
    static Display *d = [] {
        Display *opened = XOpenDisplay(nullptr);
        if (opened)
            XSetErrorHandler(tolerateGoneWindows);
        return opened;
    }();
    if (!d) {
        std::cerr << "No X display (run under xvfb-run)" << std::endl;
        std::exit(2);
    }
    return d;
}

// Returns the raw bytes of _NET_WM_NAME, or an empty string when the window lacks that property.
std::string windowName(Window w)
{
    XTextProperty prop;
    std::string name;
    if (XGetTextProperty(display(), w, &prop, XInternAtom(display(), "_NET_WM_NAME", False)) && prop.value) {
        name.assign(reinterpret_cast<char *>(prop.value), prop.nitems);
        XFree(prop.value);
    }
    return name;
}

std::vector<Window> windowsTitled(const std::string &prefix)
{
    std::vector<Window> found;
    Window root = DefaultRootWindow(display()), parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Looks at direct children of the root only, not at windows nested deeper.
    if (XQueryTree(display(), root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display(), children[i], &a) && a.map_state == IsViewable
                && windowName(children[i]).rfind(prefix, 0) == 0)
                found.push_back(children[i]);
        }
        XFree(children);
    }
    return found;
}

long windowPid(Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display(), w, XInternAtom(display(), "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success
        && data) {
        if (type == XA_CARDINAL && format == 32 && items == 1)
            pid = *reinterpret_cast<long *>(data);
        XFree(data);
    }
    return pid;
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once even with a zero timeout.
    // A slow condition can overrun the deadline, since it is not interrupted.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

// The window's content as the screen shows it; a null image once it is gone.
QImage grab(Window w, XWindowAttributes &a)
{
    XSync(display(), False);
    XImage *img = nullptr;
    if (XGetWindowAttributes(display(), w, &a))
        img = XGetImage(display(), w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img)
        return QImage();
    QImage out(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out.setPixel(x, y, QRgb(XGetPixel(img, x, y)) | 0xff000000u);
    XDestroyImage(img);
    return out;
}

void save(const QImage &image, const XWindowAttributes &a, const std::string &file)
{
    if (image.isNull()) {
        std::cout << "no screenshot " << file << ": the window is gone" << std::endl;
        return;
    }
    image.save(QString::fromStdString(file));
    std::cout << "screenshot " << file << " (" << a.width << "x" << a.height << " at " << a.x << "," << a.y << ")"
              << std::endl;
}

} // namespace

void shoot(Window w, const std::string &file)
{
    XWindowAttributes a;
    const QImage image = grab(w, a);
    save(image, a, file);
}

void shootSettled(Window w, const std::string &file, std::chrono::milliseconds timeout)
{
    // Without a window manager nothing keeps a copy of what a window covers:
    // a window just shown, or one uncovered, shows what lay there until its
    // program has painted it again.
    XWindowAttributes a;
    QImage before = grab(w, a);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        QImage now = grab(w, a);
        if (now == before || now.isNull() || std::chrono::steady_clock::now() > deadline) {
            save(now, a, file);
            return;
        }
        before = std::move(now);
    }
}

// Asks the owning program to close the window instead of destroying it, so its normal close
// handling runs.
void closeWindow(Window w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display(), w, False, NoEventMask, &e);
    // XSendEvent only queues the request; without the flush it could sit in the buffer while the
    // caller waits for the window to go.
    XFlush(display());
}

bool processRuns(long pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    // A zombie still answers kill(0): its state in /proc tells.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

void xdotool(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        throw StepFailed("xdotool " + args.join(QLatin1Char(' ')).toStdString() + " did not end");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw StepFailed("xdotool " + args.join(QLatin1Char(' ')).toStdString() + " failed: "
                         + p.readAll().trimmed().toStdString());
}

namespace {

// Clicks at (x, y) of window `w`, or of the screen when `w` is 0.
void clickPoint(Window w, int x, int y, int count)
{
    // A click soon after one at the same place would be taken for the second
    // half of a double-click (Qt: 400 ms, 5 pixels); the user's hand waits
    // that long, so does this.
    static struct {
        Window w = 0;
        int x = 0, y = 0;
        std::chrono::steady_clock::time_point at;
    } last;
    const auto apart = std::chrono::milliseconds(500);
    if (last.w == w && std::abs(last.x - x) <= 8 && std::abs(last.y - y) <= 8) {
        const auto since = std::chrono::steady_clock::now() - last.at;
        if (since < apart)
            std::this_thread::sleep_for(apart - since);
    }
    // No --sync: it waits for ever when the pointer is already there. The
    // server takes the motion before the click that follows in any case.
    QStringList move{QStringLiteral("mousemove")};
    if (w)
        move << QStringLiteral("--window") << QString::number(w);
    xdotool(move << QString::number(x) << QString::number(y));
    // Within the double-click interval for count 2.
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
             QStringLiteral("60"), QStringLiteral("1")});
    last = {w, x, y, std::chrono::steady_clock::now()};
}

} // namespace

void clickAt(Window w, int x, int y, int count)
{
    clickPoint(w, x, y, count);
}

void clickOn(const Rect &r, int count)
{
    check(r.width > 0 && r.height > 0, "nothing to click: an empty rectangle");
    clickPoint(0, r.centreX(), r.centreY(), count);
}

void pressKeys(Window w, const QStringList &keys)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(w)});
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                        QStringLiteral("30")}
            + keys);
}

void typeText(const QString &text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
}

void check(bool condition, const std::string &why)
{
    if (!condition)
        throw StepFailed(why);
}

Followed::Followed(std::string name, std::string logFile) : m_name(std::move(name)), m_log(std::move(logFile)) {}

Followed::~Followed()
{
    kill();
}

void Followed::start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(QString::fromStdString(m_log));
    m_process.start(program, args);
    if (!m_process.waitForStarted(10000))
        throw StepFailed(m_name + " did not start: " + m_process.errorString().toStdString());
    std::cout << "  " << m_name << ": " << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString()
              << " (pid " << m_process.processId() << ", output in " << m_log << ")" << std::endl;
}

bool Followed::alive()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    // Without an event loop, only a wait notices the end.
    return !m_process.waitForFinished(0) && m_process.state() != QProcess::NotRunning;
}

std::string Followed::endText()
{
    if (alive())
        return "still running";
    if (m_process.exitStatus() == QProcess::CrashExit)
        return "crashed (killed by a signal)";
    return "exit status " + std::to_string(m_process.exitCode());
}

bool Followed::waitEnded(std::chrono::milliseconds timeout)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.waitForFinished(int(timeout.count()));
    return m_process.state() == QProcess::NotRunning;
}

void Followed::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void Followed::readMore()
{
    std::ifstream in(m_log, std::ios::binary);
    if (!in)
        return;
    in.seekg(std::streamoff(m_readTo));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_readTo += chunk.size();
    m_partial += chunk;
    std::size_t start = 0;
    for (std::size_t nl; (nl = m_partial.find('\n', start)) != std::string::npos; start = nl + 1)
        m_lines.push_back(m_partial.substr(start, nl - start));
    m_partial.erase(0, start);
}

const std::vector<std::string> &Followed::lines()
{
    readMore();
    return m_lines;
}

std::optional<std::string> Followed::waitLine(const std::regex &pattern, std::size_t from,
                                              std::chrono::milliseconds timeout)
{
    std::optional<std::string> found;
    waitUntil(
        [&] {
            const auto &all = lines();
            for (std::size_t i = from; i < all.size(); ++i)
                if (std::regex_search(all[i], pattern)) {
                    found = all[i];
                    return true;
                }
            from = std::max(from, all.size());
            return false;
        },
        timeout);
    return found;
}

Rect Followed::placeOf(const std::string &name, std::size_t from, std::chrono::milliseconds timeout)
{
    static const std::regex place("^place: (.*) (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)$");
    // The newest place of `name` among lines [begin, end).
    const auto newest = [&](std::size_t begin, std::size_t end) -> std::optional<Rect> {
        const auto &all = lines();
        std::smatch m;
        for (std::size_t i = std::min(end, all.size()); i > begin; --i)
            if (std::regex_match(all[i - 1], m, place) && m[1] == name)
                return Rect{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
        return std::nullopt;
    };
    std::optional<Rect> found;
    if (waitUntil([&] { return bool(newest(from, lines().size())); }, timeout)) {
        // A listing shown and then its columns fitted move a place twice in
        // a moment: the last word counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        found = newest(from, lines().size());
    } else
        found = newest(0, from);
    if (found)
        return *found;
    // What it was told of instead, for the failure's text.
    std::set<std::string> told;
    std::smatch m;
    for (const auto &line : lines())
        if (std::regex_match(line, m, place))
            told.insert(m[1]);
    std::string seen;
    for (const auto &t : told)
        seen += (seen.empty() ? "\"" : ", \"") + t + "\"";
    throw StepFailed(m_name + " reported no place of \"" + name + "\"; it reported "
                     + (seen.empty() ? std::string("none") : seen));
}

std::string Followed::lastStatus()
{
    const auto &all = lines();
    for (auto i = all.rbegin(); i != all.rend(); ++i)
        if (i->rfind("status: ", 0) == 0)
            return i->substr(8);
    return std::string();
}

std::optional<std::string> Followed::sanitizerReport()
{
    for (const auto &line : lines())
        if (line.find("ERROR: AddressSanitizer") != std::string::npos
            || line.find("ERROR: LeakSanitizer") != std::string::npos
            || line.find("runtime error:") != std::string::npos
            || line.find("WARNING: ThreadSanitizer") != std::string::npos)
            return line;
    return std::nullopt;
}

std::string Followed::tail(std::size_t count)
{
    const auto &all = lines();
    std::string out;
    for (std::size_t i = all.size() > count ? all.size() - count : 0; i < all.size(); ++i)
        out += "    | " + all[i] + "\n";
    if (!m_partial.empty())
        out += "    | " + m_partial + "\n";
    return out;
}

std::string literal(const std::string &text)
{
    static const std::string special = R"(\^$.|?*+()[]{}/)";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

void Walk::watch(Followed &program)
{
    m_watched.push_back(&program);
    m_seen.push_back(&program);
}

void Walk::unwatch(Followed &program)
{
    m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), &program), m_watched.end());
}

void Walk::checkWatched()
{
    for (Followed *p : m_watched) {
        if (const auto report = p->sanitizerReport())
            throw StepFailed(p->name() + " reported: " + *report);
        if (!p->alive())
            throw StepFailed(p->name() + " is gone: " + p->endText());
    }
}

bool Walk::step(const std::string &name, const std::function<std::string()> &body)
{
    ++m_number;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        const std::string saw = body();
        checkWatched();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        std::cout << "ok " << m_name << " " << m_number << " " << name << " (" << ms.count() << " ms)"
                  << (saw.empty() ? "" : ": " + saw) << std::endl;
        return true;
    } catch (const std::exception &e) {
        std::cout << "FAILED: " << m_name << " " << m_number << " " << name << ": " << e.what() << std::endl;
        if (!m_shots.empty()) {
            // What the screen showed then, whatever the step was looking at.
            try {
                shoot(DefaultRootWindow(display()),
                      m_shots + "/failed-" + m_name + "-" + std::to_string(m_number) + ".png");
            } catch (const std::exception &) {
            }
        }
        for (Followed *p : m_seen)
            std::cout << "  the end of " << p->name() << "'s output (" << p->endText() << ", all of it in "
                      << p->logFile() << "):\n"
                      << p->tail(25);
        std::cout << std::flush;
        return false;
    }
}

} // namespace xdrive
