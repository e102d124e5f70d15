#pragma once
#include <QByteArray>
#include <QIcon>

// The mirror's window icon: an arrow onto a bar, 256 x 256, 32-bit PNG in an
// ICO (resources/icons/downloader.ico, drawn by scripts/make_icons.py).
namespace downloader_ico {

// The ICO file.
QByteArray get_icon_file();

// The decoded image as a window icon.
QIcon get_icon();

} // namespace downloader_ico
