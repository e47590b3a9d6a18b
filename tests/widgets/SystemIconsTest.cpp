// The icons of the lists and trees: the theme's icons by type, one cached icon
// per extension key, and the program's own pictures on a machine without a theme.
#include "widgets/SystemIcons.h"

#include <QIcon>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QImage Picture(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Names no theme while it lives, and puts the previous theme back.
class NoThemeScope
{
public:
    NoThemeScope()
        : FTheme(QIcon::themeName()), FFallback(QIcon::fallbackThemeName()),
          FPaths(QIcon::themeSearchPaths()), FFallbackPaths(QIcon::fallbackSearchPaths())
    {
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("qs-no-theme"));
        QIcon::setFallbackThemeName(QStringLiteral("qs-no-theme"));
    }
    ~NoThemeScope()
    {
        QIcon::setThemeSearchPaths(FPaths);
        QIcon::setFallbackSearchPaths(FFallbackPaths);
        QIcon::setThemeName(FTheme);
        QIcon::setFallbackThemeName(FFallback);
    }

private:
    QString FTheme, FFallback;
    QStringList FPaths, FFallbackPaths;
};

} // namespace

TEST(SystemIcons, TypeIconsByExtensionKeyCachedPerType)
{
    TSystemIcons::InitSystemImageList();
    TSystemIcons icons;
    const QIcon pdf = icons.GetSysIconIndexForExt(".pdf");
    ASSERT_FALSE(pdf.isNull());
    EXPECT_FALSE(pdf.pixmap(16, 16).isNull());
    // One lookup per type: the same icon for the same key, whatever the case,
    // and for a file of that type by its path (never read: it does not exist).
    EXPECT_EQ(icons.GetSysIconIndexForExt(".PDF").cacheKey(), pdf.cacheKey());
    EXPECT_EQ(icons.GetSysIconIndex("/no/such/folder/report.pdf", false).cacheKey(),
              pdf.cacheKey());
    // Folders share the generic folder icon; files without an extension and
    // "(none)" the generic file icon.
    EXPECT_EQ(icons.GetSysIconIndex("/a", true).cacheKey(),
              icons.GetSysIconIndex("/b/c.d", true).cacheKey());
    EXPECT_EQ(icons.GetSysIconIndexForExt("(none)").cacheKey(),
              icons.GetSysIconIndex("/x/README", false).cacheKey());
    EXPECT_NE(icons.GetSysIconIndex("/a", true).cacheKey(),
              icons.GetSysIconIndexForExt("(none)").cacheKey());
}

TEST(SystemIcons, WithoutAThemeTheProgramsOwnPicturesShow)
{
    const NoThemeScope noTheme;
    ASSERT_TRUE(QIcon::fromTheme("folder").isNull());
    TSystemIcons icons;
    struct Case
    {
        const char *ext;
        const char *picture; // the theme icon name of the expected picture
    };
    const Case cases[] = {
        {".png", "image-x-generic"},
        {".mp3", "audio-x-generic"},
        {".mkv", "video-x-generic"},
        {".zip", "package-x-generic"},
        {".pdf", "application-pdf"},
        {".txt", "text-x-generic"},
        {".odt", "x-office-document"},
        {".ods", "x-office-spreadsheet"},
        {".sh", "text-x-script"},
        {".qs-unknown", ""},
        {"(none)", ""},
    };
    for (const Case &c : cases) {
        const QIcon icon = icons.GetSysIconIndexForExt(QString::fromLatin1(c.ext));
        ASSERT_FALSE(icon.isNull()) << c.ext;
        const QImage picture = Picture(icon);
        EXPECT_FALSE(picture.isNull()) << c.ext;
        EXPECT_EQ(picture, Picture(TSystemIcons::BundledIcon(QString::fromLatin1(c.picture))))
            << c.ext;
    }
    EXPECT_EQ(Picture(icons.GetSysIconIndex("/home", true)),
              Picture(TSystemIcons::BundledIcon(u"folder")));
    // Every picture of our own exists and differs from the generic file's.
    const QImage generic = Picture(TSystemIcons::BundledIcon(u""));
    ASSERT_FALSE(generic.isNull());
    for (const char *name :
         {"folder", "image-x-generic", "audio-x-generic", "video-x-generic", "package-x-generic",
          "application-pdf", "text-x-generic", "x-office-document", "x-office-spreadsheet",
          "x-office-presentation", "text-x-script", "font-x-generic", "application-x-executable"}) {
        const QImage picture = Picture(TSystemIcons::BundledIcon(QString::fromLatin1(name)));
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_NE(picture, generic) << name;
    }
}
