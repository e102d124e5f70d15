#include "veltrane/newmarks.h"

#include <QDateTime>
#include <QLocale>

QString NewMarks::sinceText() const
{
    // Written the same in every locale, like the listing's own dates.
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(m_since).toLocalTime(),
                                 QStringLiteral("ddd d MMM yyyy, HH:mm"));
}

QString NewMarks::tip() const
{
    return QStringLiteral("new since %1").arg(sinceText());
}
