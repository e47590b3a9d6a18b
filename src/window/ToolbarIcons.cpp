/*
 * Maps each toolbar image name to an icon theme name and to an SVG in the resources, through a
 * fixed table that is searched from start to end. ToolbarIcon asks the current icon theme first
 * and falls back to the SVG, and an entry with no theme name always uses the SVG.
 * UseFallbackIconTheme makes Adwaita the fallback theme, and also the current theme when no theme
 * or only hicolor is set.
 */
#include "ToolbarIcons.h"

namespace {

struct IconName
{
    const char16_t *name;
    const char *themeName;
    const char *resource;
};

const IconName kIcons[] = {
    {u"scan", "system-search", ":/icons/scan.svg"},
    {u"stop", "process-stop", ":/icons/stop.svg"},
    {u"open-file", "document-open", ":/icons/open-file.svg"},
    {u"clipboard", "edit-copy", ":/icons/clipboard.svg"},
    {u"open-folder", "folder-open", ":/icons/open-folder.svg"},
    {u"file-properties", "document-properties", ":/icons/file-properties.svg"},
    {u"recycle", "user-trash", ":/icons/recycle.svg"},
    {u"delete-file", "edit-delete", ":/icons/delete-file.svg"},
    {u"domain", "applications-internet", ":/icons/domain.svg"},
    // The themes' "about" pictures (a star, a light bulb) do not read as
    // information: our own is used.
    {u"info (2)", nullptr, ":/icons/info.svg"},
};

const IconName *Find(QStringView name)
{
    for (const IconName &icon : kIcons) {
        // The comparison is exact and case-sensitive; a name that is not in the table gives
        // nullptr, and the callers then return a null icon.
        if (name == QStringView(icon.name))
            return &icon;
    }
    return nullptr;
}

} // namespace

QIcon FallbackToolbarIcon(QStringView name)
{
    const IconName *icon = Find(name);
    return icon ? QIcon(QString::fromLatin1(icon->resource)) : QIcon();
}

QIcon ToolbarIcon(QStringView name)
{
    const IconName *icon = Find(name);
    if (!icon)
        return QIcon();
    if (!icon->themeName)
        return FallbackToolbarIcon(name);
    // The SVG icon is built on every call and becomes the fallback when the theme has no icon
    // under that name.
    return QIcon::fromTheme(QString::fromLatin1(icon->themeName), FallbackToolbarIcon(name));
}

void UseFallbackIconTheme()
{
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QString theme = QIcon::themeName();
    // A theme of hicolor alone is treated the same as having no theme.
    if (theme.isEmpty() || theme == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}
