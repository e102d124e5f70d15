#pragma once
// Helpers for programs that drive the real executable on an X display
// (under xvfb-run): finding its windows, screenshots, closing them.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xdrive {

// The display of $DISPLAY; ends the program when there is none.
Display *display();

std::string windowName(Window w);

// The mapped top-level windows whose title begins with `prefix`.
std::vector<Window> windowsTitled(const std::string &prefix);

// Polls `condition` until it holds or `timeout` has passed.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

// Saves the window's content as a PNG and prints a line naming it.
void shoot(Window w, const std::string &file);

// What the window manager's close button sends.
void closeWindow(Window w);

} // namespace xdrive
