// SPDX-License-Identifier: MIT
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The icon is embedded in the window library and drawn by Qt's SVG plugin; either one missing leaves the
// window with the platform's blank icon and no error anywhere, so draw it and look at the pixels.
TEST(AppIcon, EmbeddedSvgDrawsAtDesktopSizes)
{
    const QIcon icon(QStringLiteral(":/icons/ostrel.svg"));
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 48, 256}) {
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side)) << side;
        // Corners are transparent (rounded badge), the middle is painted.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << side;
        EXPECT_EQ(qAlpha(image.pixel(side / 2, side / 2)), 255) << side;
    }
}

} // namespace
