#include "widgets/embeddedicon.h"

#include <QFile>
#include <QPixmap>

QByteArray embeddedFile(const char *path, void (*registerFiles)())
{
    // Qt keeps one registration of the same resources however often it runs.
    registerFiles();
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QIcon iconFromIco(const QByteArray &ico)
{
    QPixmap pixmap;
    pixmap.loadFromData(ico, "ICO");
    return QIcon(pixmap);
}
