/*
 * Checks that the program's built-in pictures decode to the pixels expected. Each toolbar bitmap
 * is turned into rows of letters and compared with a table drawn in the source, so a failure can
 * be read as a picture. The window icon is checked for its size, and a digest over the decoded
 * pixels covers it and the bitmaps alike. A picture changed on purpose needs its digest changed,
 * and for a bitmap its table too.
 */
#include "guitest.h"
#include "icontest.h"
#include "veltrane/ui/b64icon.h"
#include "veltrane/ui/veltranelogo_ico.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>

namespace {

// One string per pixel row from the top, one letter per pixel, with the letters of COLOURS.
const char *const FOLDER_ROWS[16] = {
    "................", "................", "........OOOOOOO.", ".......OOOOOOOO.",
    "..OOOOOOOOOOOOO.", ".YYYYYYOOOOOOOO.", ".YYYYYYYOOOOOOO.", ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.", ".YYYYYYYYYYYYYY.", ".YYYYYYYYYYYYYY.", ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.", "..YYYYYYYYYYYY..", "................", "................",
};
// The same folder as in FOLDER_ROWS with an arrow of G pixels laid over it, so a change to the
// folder's shape concerns both tables.
const char *const DOWNLOADFOLDER_ROWS[16] = {
    ".......GG.......", ".......GG.......", ".......GGOOOOOO.", ".......GGOOOOOO.",
    "..OOOOOGGOOOOOO.", ".YYYYYYGGOOOOOO.", ".YYYYYYGGOOOOOO.", ".YYYGGGGGGGGYYY.",
    ".YYYYGGGGGGYYYY.", ".YYYYYGGGGYYYYY.", ".YYYYYYGGYYYYYY.", ".YYYYYYYYYYYYYY.",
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

// White is a colour like the others here; the bitmaps have 24 bits per pixel and no room for
// transparency.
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
            // Stays if no colour matches, so an unexpected colour shows up as "?" in the rows and
            // fails the comparison.
            char c = '?';
            // qRgb builds the pixel anew with full alpha, so only red, green and blue are
            // compared. The colours in the map all differ, so at most one letter fits.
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

// Works on QImage alone, which needs no application object, so this test does not call
// guitest::app() as the others do.
TEST(Icons, ToolbarBitmapsMatchTheirTables)
{
    struct Case {
        const char *name;
        QByteArray (*file)();
        const char *const *rows;
    } const cases[] = {
        {"FOLDER", b64icon::FOLDER, FOLDER_ROWS},
        {"DOWNLOADFOLDER", b64icon::DOWNLOADFOLDER, DOWNLOADFOLDER_ROWS},
        {"DOWNLOAD", b64icon::DOWNLOAD, DOWNLOAD_ROWS},
        {"REFRESH", b64icon::REFRESH, REFRESH_ROWS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bmp = c.file();
        // 54 bytes of headers and 16 * 16 pixels of 3 bytes: 54 + 768 = 822. A row of 48 bytes is
        // a multiple of 4 already, so there is no padding. The size must hold before the bytes
        // below are read.
        ASSERT_EQ(bmp.size(), 822);
        EXPECT_EQ(bmp.left(2), "BM");
        // The header fields are little-endian, so their first byte holds the whole value for
        // numbers this small.
        EXPECT_EQ(quint8(bmp[10]), 54);   // pixel data right after the 54-byte header
        EXPECT_EQ(quint8(bmp[14]), 40);   // information header size
        EXPECT_EQ(quint8(bmp[28]), 24);   // bits per pixel
        EXPECT_EQ(quint8(bmp[30]), 0);    // no compression
        QImage img;
        ASSERT_TRUE(img.loadFromData(bmp, "BMP"));
        ASSERT_EQ(img.size(), QSize(16, 16));
        // The two pointers serve as a range from which the 16 C strings are copied, so the
        // comparison is by text and not by address.
        EXPECT_EQ(asRows(img), std::vector<std::string>(c.rows, c.rows + 16));
    }
}

TEST(Icons, WindowIconDecodesWithTransparency)
{
    // Comes first because Qt needs an application object before it can make pixmaps.
    guitest::app();
    icontest::expectWindowIco(veltranelogo_ico::get_icon_file(), QSize(256, 237), false);
    EXPECT_FALSE(veltranelogo_ico::get_icon().isNull());
}

// The pictures as they were drawn when the icons moved from base64 texts in
// the sources into resource files (the download folder's as it was first
// drawn): a change of any pixel shows here.
TEST(Icons, ResourcesKeepTheirPixels)
{
    guitest::app();
    // Each digest text starts with the width and height, so a changed size can be told from
    // changed pixels at once.
    struct Case {
        const char *name;
        QByteArray (*file)();
        const char *format;
        const char *digest;
    } const cases[] = {
        {"folder.bmp", b64icon::FOLDER, "BMP",
         "16x16 7b34a2dfbe6be8eda996945e4e51c56be39b3fff122bba227dc1af10b06a1ba7"},
        {"downloadfolder.bmp", b64icon::DOWNLOADFOLDER, "BMP", 
         "16x16 e047cf72589d5e6dd1456481cca330ba1d13b89c59587bc2aeb37d4ed4bfd335"},
        {"download.bmp", b64icon::DOWNLOAD, "BMP",
         "16x16 5042399676f0a0c988f3071972607cfbbb44700b8c2c91fb2c4cb512d4c6bd50"},
        {"refresh.bmp", b64icon::REFRESH, "BMP",
         "16x16 6bfa7f1672c4b3ce2bbb310536e9b368e17275449fe0ba0e087fba2db0daf200"},
        {"veltranelogo.ico", veltranelogo_ico::get_icon_file, "ICO",
         "256x237 1447f050e4eb2be5eacff7a55456523a6c8a92c41e4b991edf1514b3ff303f11"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The digest is taken from the decoded image, so it depends on the pixels and not on how
        // the file stores them. The format is named, so Qt need not work it out from the data.
        const QImage img = QImage::fromData(c.file(), c.format);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(icontest::pixelDigest(img), c.digest);
    }
}
