#pragma once
#include <QByteArray>
#include <QIcon>

// The bytes of a file among the program's compiled-in resources (a path
// such as ":/icons/folder.bmp"); empty if there is none. `registerFiles`
// runs Q_INIT_RESOURCE for the resource file that holds it: a static
// library's resources reach the program only where that refers to them.
QByteArray embeddedFile(const char *path, void (*registerFiles)());

// An ICO file's image as a window icon.
QIcon iconFromIco(const QByteArray &ico);
