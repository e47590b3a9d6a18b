// The toolbar's own pictures, for a desktop whose icon theme lacks them.
#include "window/ToolbarIcons.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

TEST(ToolbarIcons, OurOwnPicturesStandInForEveryButton)
{
    for (const char16_t *name :
         {u"scan", u"stop", u"open-file", u"clipboard", u"open-folder", u"file-properties",
          u"recycle", u"delete-file", u"domain", u"info (2)"}) {
        const QImage image = FallbackToolbarIcon(name).pixmap(35, 35).toImage();
        ASSERT_FALSE(image.isNull()) << QStringView(name).toString().toStdString();
        // Something is drawn in the middle of the picture.
        int opaque = 0;
        for (int y = 8; y < 27; ++y) {
            for (int x = 8; x < 27; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        }
        EXPECT_GT(opaque, 40) << QStringView(name).toString().toStdString();
    }
    EXPECT_TRUE(FallbackToolbarIcon(u"no such picture").isNull());
}
