#include "guitest.h"
#include "icontest.h"
#include "mirror/ui/downloader_ico.h"

#include <gtest/gtest.h>

TEST(DownloaderIcon, DecodesWithTransparency)
{
    guitest::app();
    icontest::expectWindowIco(downloader_ico::get_icon_file(), QSize(256, 256), true);
    EXPECT_FALSE(downloader_ico::get_icon().isNull());
}

// The picture as it was drawn when the icon moved from a base64 text in the
// sources into a resource file: a change of any pixel shows here.
TEST(DownloaderIcon, ResourceKeepsItsPixels)
{
    guitest::app();
    const QImage img = QImage::fromData(downloader_ico::get_icon_file(), "ICO");
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(icontest::pixelDigest(img), "256x256 b31fd81a03508adec81c861ee65bb04556cc4a263cdc4d7dc4e92d0b64ca0209");
}
