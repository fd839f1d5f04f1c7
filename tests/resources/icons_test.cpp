// The program icons: XPM data in the resource set, and the installed PNG
// files rendered from it.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <string>

#include "resources/resources.h"

namespace {

struct Icon {
    uint16_t id;
    const char* png;
};

TEST(Icons, XpmDataIsWellFormed) {
    for (uint16_t id : {1, 3}) {
        const char* const* xpm = FindIconXpm(id);
        ASSERT_NE(xpm, nullptr) << id;
        int width = 0, height = 0, colours = 0, charsPerPixel = 0;
        ASSERT_EQ(std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &charsPerPixel), 4);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        for (int row = 0; row < height; ++row) {
            EXPECT_EQ(std::string(xpm[1 + colours + row]).size(), size_t(width * charsPerPixel)) << row;
        }
        QImage image(xpm);
        EXPECT_FALSE(image.isNull()) << id;
    }
    EXPECT_NE(FindIconXpm(1), FindIconXpm(3));
    EXPECT_EQ(FindIconXpm(2), nullptr);
}

TEST(Icons, InstalledPngMatchesTheResourceIcon) {
    for (Icon icon : {Icon{1, "apps/faultview/faultview.png"}, Icon{3, "apps/trailview/trailview.png"}}) {
        QImage fromResource = QImage(FindIconXpm(icon.id)).convertToFormat(QImage::Format_ARGB32);
        QImage installed = QImage(QString::fromStdString(std::string(CORVID_SOURCE_DIR) + "/" + icon.png))
                               .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(installed.isNull()) << icon.png;
        EXPECT_EQ(fromResource, installed) << icon.png;
    }
}

}  // namespace
