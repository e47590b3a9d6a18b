// The application's id and icon: the icon theme's icon of that id when a theme
// has one, the built-in SVG otherwise, and the id naming the shipped data files.
#include "window/AppIdentity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage Picture(const QIcon &icon)
{
    return icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Uses only the icon theme written into a temporary folder while it lives (an
// empty one unless WriteIcon puts the application's icon there), and puts the
// previous theme back.
class TestThemeScope
{
public:
    TestThemeScope()
        : FTheme(QIcon::themeName()), FFallback(QIcon::fallbackThemeName()),
          FPaths(QIcon::themeSearchPaths()), FFallbackPaths(QIcon::fallbackSearchPaths())
    {
        const QString theme = FDir.filePath("icons/qs-test-theme");
        QDir().mkpath(theme + "/scalable/apps");
        QFile index(theme + "/index.theme");
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=qs-test-theme\nDirectories=scalable/apps\n\n"
                        "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        QIcon::setThemeSearchPaths({FDir.filePath("icons")});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("qs-test-theme"));
        QIcon::setFallbackThemeName(QStringLiteral("qs-test-theme"));
    }
    ~TestThemeScope()
    {
        QIcon::setThemeSearchPaths(FPaths);
        QIcon::setFallbackSearchPaths(FFallbackPaths);
        QIcon::setThemeName(FTheme);
        QIcon::setFallbackThemeName(FFallback);
    }
    // A plain red square as the theme's icon of the application's id.
    void WriteIcon() const
    {
        QFile svg(FDir.filePath("icons/qs-test-theme/scalable/apps/") + ApplicationId() + ".svg");
        if (svg.open(QIODevice::WriteOnly))
            svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                      "<rect width=\"16\" height=\"16\" fill=\"#ff0000\"/></svg>");
        // Drop what the icon loader remembers of the theme.
        QIcon::setThemeName(QStringLiteral("qs-test-theme"));
    }

private:
    QTemporaryDir FDir;
    QString FTheme, FFallback;
    QStringList FPaths, FFallbackPaths;
};

} // namespace

TEST(AppIdentity, WithoutTheThemeIconTheBuiltInPictureShows)
{
    const TestThemeScope theme;
    const QImage bundled = Picture(BundledApplicationIcon());
    ASSERT_FALSE(bundled.isNull());
    // A treemap tile, not an empty picture.
    EXPECT_GT(qAlpha(bundled.pixel(20, 20)), 200);
    EXPECT_EQ(Picture(ApplicationIcon()), bundled);
}

TEST(AppIdentity, TheThemeIconOfTheIdComesFirst)
{
    const TestThemeScope theme;
    theme.WriteIcon();
    EXPECT_EQ(QColor(Picture(ApplicationIcon()).pixel(32, 32)), QColor(Qt::red));
}

TEST(AppIdentity, SetUpNamesTheDesktopEntryAndGivesWindowsTheIcon)
{
    const TestThemeScope theme;
    SetUpApplicationIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), ApplicationId());
    EXPECT_EQ(Picture(QApplication::windowIcon()), Picture(BundledApplicationIcon()));
}

TEST(AppIdentity, TheIdNamesTheShippedDataFiles)
{
    const QString id = ApplicationId();
    EXPECT_TRUE(id.count(u'.') >= 2 && !id.contains(u'/')) << id.toStdString();
    for (const QString &file : {"data/" + id + ".desktop", "data/" + id + ".metainfo.xml.in",
                                "data/icons/" + id + ".svg"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(QS_SOURCE_DIR "/") + file)) << file.toStdString();
}
