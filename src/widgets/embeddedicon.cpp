#include "widgets/embeddedicon.h"

#include <QByteArray>
#include <QPixmap>

std::string joinPieces(std::initializer_list<const char *> pieces)
{
    std::string s;
    for (const char *piece : pieces)
        s += piece;
    return s;
}

QIcon iconFromBase64Ico(const std::string &base64)
{
    QPixmap pixmap;
    pixmap.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(base64)), "ICO");
    return QIcon(pixmap);
}
