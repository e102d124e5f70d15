#pragma once
// A window that shows before its tool's proxy is known says so in its
// status line until discovery has ended, then puts back what it replaced
// (unless another text has come since).
#include <QObject>
#include <QString>

#include <functional>

struct StatusLineAccess {
    std::function<QString()> shown;            // the status line's text now
    std::function<void(const QString &)> show; // replaces it
};

// Looks a few times a second whether `discovering` still holds; `owner`
// ends the watch when it goes.
void sayWhileDiscovering(QObject *owner, const std::function<bool()> &discovering, const QString &looking,
                         const StatusLineAccess &status);
