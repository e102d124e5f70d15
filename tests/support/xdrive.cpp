// Qt first: the X11 headers define names that clash with Qt's.
#include <QImage>
#include <QString>

#include "xdrive.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <iostream>
#include <thread>

namespace xdrive {

Display *display()
{
    // Opened on the first call and shared by all later ones; it is not closed here.
    static Display *d = XOpenDisplay(nullptr);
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

void shoot(Window w, const std::string &file)
{
    // Lets the server process all earlier requests before the pixels are read.
    XSync(display(), False);
    XWindowAttributes a;
    XGetWindowAttributes(display(), w, &a);
    XImage *img = XGetImage(display(), w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    QImage out(a.width, a.height, QImage::Format_RGB32);
    // Copies pixel by pixel, taking the X pixel value as 0xRRGGBB and forcing the top byte to
    // opaque: 0x00336699 becomes 0xff336699.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out.setPixel(x, y, QRgb(XGetPixel(img, x, y)) | 0xff000000u);
    XDestroyImage(img);
    out.save(QString::fromStdString(file));
    std::cout << "screenshot " << file << " (" << a.width << "x" << a.height << " at " << a.x << "," << a.y << ")"
              << std::endl;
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

} // namespace xdrive
