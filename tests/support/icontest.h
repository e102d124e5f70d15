#pragma once
// Checks of the images that the windows carry.
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace icontest {

// "WxH" and the SHA-256 of the pixels, row by row from the top, each pixel
// as its alpha, red, green and blue bytes: the same text on every machine
// for the same picture, whatever the file around it.
inline std::string pixelDigest(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    bytes.reserve(img.width() * img.height() * 4);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            bytes.append(char(qAlpha(p))).append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
        }
    return QString::fromLatin1("%1x%2 %3")
        .arg(img.width())
        .arg(img.height())
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()))
        .toStdString();
}

// A window icon's ICO file: one 32-bit image of `size`, stored as PNG or
// not, with transparent corners and an opaque middle. Returns the image.
inline QImage expectWindowIco(QByteArray ico, QSize size, bool png)
{
    // ICONDIR with one entry of 32 bits per pixel.
    EXPECT_GT(ico.size(), 22);
    if (ico.size() <= 22)
        return {};
    EXPECT_EQ(ico.left(6), QByteArray("\0\0\1\0\1\0", 6));
    EXPECT_EQ(quint8(ico[12]), 32);
    EXPECT_EQ(ico.mid(22, 4) == QByteArray("\x89PNG", 4), png);
    QBuffer buffer(&ico);
    QImageReader reader(&buffer, "ICO");
    const QImage img = reader.read();
    EXPECT_FALSE(img.isNull()) << reader.errorString().toStdString();
    if (img.isNull())
        return img;
    EXPECT_EQ(img.size(), size);
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(size.width() / 2, size.height() / 2)), 255);
    return img;
}

} // namespace icontest
