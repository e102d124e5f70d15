#include "widgets/discoverywait.h"

#include <QTimer>

void sayWhileDiscovering(QObject *owner, const std::function<bool()> &discovering, const QString &looking,
                         const StatusLineAccess &status)
{
    if (!discovering())
        return;
    const QString replaced = status.shown();
    status.show(looking);
    // Discovery ends on a thread of its own; polling keeps it from
    // reaching into a window that may be gone.
    auto *timer = new QTimer(owner);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, discovering, looking, replaced, status] {
        if (discovering())
            return;
        timer->stop();
        timer->deleteLater();
        if (status.shown() == looking)
            status.show(replaced);
    });
    timer->start();
}
