#pragma once
#include <QByteArray>

// The toolbar icons: 16 x 16, 24-bit BMP files (822 bytes) among the
// explorer's resources (resources/icons/, drawn by scripts/make_icons.py).
// White shows as transparent.
namespace b64icon {

QByteArray FOLDER();
// The download folder: the folder with DOWNLOAD's arrow going in.
QByteArray DOWNLOADFOLDER();
QByteArray DOWNLOAD();
QByteArray REFRESH();

} // namespace b64icon
