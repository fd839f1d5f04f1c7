// The program icons: XPM data in the resource set, and the pictures of the
// desktop icon made from its drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <string>

#include "resources/resources.h"

namespace {

TEST(Icons, XpmDataIsWellFormed) {
    for (uint16_t id : {1, 3}) {
        const char* const* xpm = FindIconXpm(id);
        ASSERT_NE(xpm, nullptr) << id;
        int width = 0, height = 0, colours = 0, charsPerPixel = 0;
        // The first string of an XPM holds these four numbers, and the checks below take their
        // indexes and lengths from them.
        ASSERT_EQ(std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &charsPerPixel), 4);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        for (int row = 0; row < height; ++row) {
            // The picture rows follow the header and one string for each colour: with 4 colours,
            // row 0 is xpm[5]. Each row has to hold 32 pixels of charsPerPixel characters.
            EXPECT_EQ(std::string(xpm[1 + colours + row]).size(), size_t(width * charsPerPixel)) << row;
        }
        // Qt's own parser must accept the data too, which covers the colour lines not checked
        // above.
        QImage image(xpm);
        EXPECT_FALSE(image.isNull()) << id;
    }
    EXPECT_NE(FindIconXpm(1), FindIconXpm(3));
    EXPECT_EQ(FindIconXpm(2), nullptr);
}

TEST(Icons, PicturesOfEverySizeAreMadeFromTheDrawing) {
    for (const char* program : {"faultview", "trailview"}) {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // The first arg fills both places of %1, so size 16 gives icons/16x16/faultview.png
            // beside the directory of the programs.
            const QString path = QString::fromStdString(std::string(CORVID_BIN_DIR) + "/../icons/") +
                                 QString("%1x%1/%2.png").arg(size).arg(program);
            const QImage picture(path);
            ASSERT_FALSE(picture.isNull()) << path.toStdString();
            EXPECT_EQ(picture.size(), QSize(size, size)) << path.toStdString();
            EXPECT_TRUE(picture.hasAlphaChannel()) << path.toStdString();
        }
    }
}

}  // namespace
