#include "guitest.h"
#include "mirror/downloader_ico.h"
#include "veltrane/b64icon.h"
#include "veltrane/veltranelogo_ico.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <map>

namespace {

const char *const FOLDER_ROWS[16] = {
    "................", "................", "........OOOOOOO.", ".......OOOOOOOO.",
    "..OOOOOOOOOOOOO.", ".YYYYYYOOOOOOOO.", ".YYYYYYYOOOOOOO.", ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.", ".YYYYYYYYYYYYYY.", ".YYYYYYYYYYYYYY.", ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.", "..YYYYYYYYYYYY..", "................", "................",
};
const char *const DOWNLOAD_ROWS[16] = {
    "................", "......GGGG......", "......GGGG......", "......GGGG......",
    "......GGGG......", "......GGGG......", "......GGGG......", "......GGGG......",
    "..GGGGGGGGGGGG..", "...GGGGGGGGGG...", "....GGGGGGGG....", ".....GGGGGG.....",
    "......GGGG......", ".......GG.......", "..GGGGGGGGGGGG..", "................",
};
const char *const REFRESH_ROWS[16] = {
    "................", "................", "....BBBBBBB.....", "...B.......B....",
    "............B...", "............B...", "...B........B...", "..BBB.....B.B.B.",
    ".B.B.B.....BBB..", "...B........B...", "...B............", "...B............",
    "....B.......B...", ".....BBBBBBB....", "................", "................",
};

const std::map<char, QRgb> COLOURS = {
    {'.', qRgb(255, 255, 255)}, {'Y', qRgb(255, 201, 14)}, {'O', qRgb(225, 174, 0)},
    {'G', qRgb(127, 127, 127)}, {'B', qRgb(63, 72, 204)},
};

// The image as table rows, each pixel named by its letter ('?' if unknown).
std::vector<std::string> asRows(const QImage &img)
{
    std::vector<std::string> rows;
    for (int y = 0; y < img.height(); ++y) {
        std::string row;
        for (int x = 0; x < img.width(); ++x) {
            char c = '?';
            for (const auto &[letter, rgb] : COLOURS)
                if (qRgb(qRed(img.pixel(x, y)), qGreen(img.pixel(x, y)), qBlue(img.pixel(x, y))) == rgb)
                    c = letter;
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(Icons, ToolbarBitmapsMatchTheirTables)
{
    struct Case {
        const char *name;
        const char *base64;
        const char *const *rows;
    } const cases[] = {
        {"FOLDER", b64icon::FOLDER, FOLDER_ROWS},
        {"DOWNLOAD", b64icon::DOWNLOAD, DOWNLOAD_ROWS},
        {"REFRESH", b64icon::REFRESH, REFRESH_ROWS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bmp = QByteArray::fromBase64(c.base64);
        ASSERT_EQ(bmp.size(), 822);
        EXPECT_EQ(bmp.left(2), "BM");
        EXPECT_EQ(quint8(bmp[10]), 54);   // pixel data right after the 54-byte header
        EXPECT_EQ(quint8(bmp[14]), 40);   // information header size
        EXPECT_EQ(quint8(bmp[28]), 24);   // bits per pixel
        EXPECT_EQ(quint8(bmp[30]), 0);    // no compression
        QImage img;
        ASSERT_TRUE(img.loadFromData(bmp, "BMP"));
        ASSERT_EQ(img.size(), QSize(16, 16));
        EXPECT_EQ(asRows(img), std::vector<std::string>(c.rows, c.rows + 16));
    }
}

TEST(Icons, WindowIconsDecodeWithTransparency)
{
    guitest::app();
    struct Case {
        const char *name;
        const std::string &base64;
        QSize size;
        bool png;
    } const cases[] = {
        {"veltranelogo_ico", veltranelogo_ico::ICON_BASE64, QSize(256, 237), false},
        {"downloader_ico", downloader_ico::ICON_BASE64, QSize(256, 256), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray ico = QByteArray::fromBase64(QByteArray::fromStdString(c.base64));
        // ICONDIR with one entry of 32 bits per pixel.
        ASSERT_GT(ico.size(), 22);
        EXPECT_EQ(ico.left(6), QByteArray("\0\0\1\0\1\0", 6));
        EXPECT_EQ(quint8(ico[12]), 32);
        EXPECT_EQ(ico.mid(22, 4) == QByteArray("\x89PNG", 4), c.png);
        QBuffer buffer(&ico);
        QImageReader reader(&buffer, "ICO");
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), c.size);
        EXPECT_TRUE(img.hasAlphaChannel());
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(c.size.width() / 2, c.size.height() / 2)), 255);
    }
    EXPECT_FALSE(veltranelogo_ico::get_icon().isNull());
    EXPECT_FALSE(downloader_ico::get_icon().isNull());
}
