#pragma once
#include <QByteArray>
#include <QIcon>

// The explorer's window icon: a folder with a navigation badge, 256 x 237,
// 32 bits (resources/icons/veltranelogo.ico, drawn by scripts/make_icons.py).
namespace veltranelogo_ico {

// The ICO file.
QByteArray get_icon_file();

// The decoded image as a window icon.
QIcon get_icon();

} // namespace veltranelogo_ico
