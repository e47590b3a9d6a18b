/*
 * Finds small icons for files and folders. An extension is mapped to a MIME type by name alone,
 * and the type's icon name is looked up in Qt's icon theme. When the theme has no icon, the
 * program's bundled resource pictures are used, matched by exact theme name or by prefix. Results
 * are cached per lower-cased extension, and the folder and generic-file icons are cached on first
 * use. `InitSystemImageList` names the themes before any lookup, and `TExtIconItem` waits until
 * its row is drawn before asking `ExtIcon`.
 */
#include "SystemIcons.h"

#include "platform/TextKeys.h"

#include <QMimeDatabase>

namespace {

// Maps one theme icon name to a resource path. An entry ending in '-' matches every name that
// starts with it.
struct TBundled
{
    const char16_t *iconName; // a theme name, or a prefix ending in '-'
    const char *resource;
};

// Theme icon names (exact, or by the prefix before the '-') to our own pictures.
const TBundled kBundled[] = {
    {u"folder", ":/types/folder.svg"},
    {u"application-pdf", ":/types/pdf.svg"},
    {u"application-x-executable", ":/types/executable.svg"},
    {u"application-x-sharedlib", ":/types/executable.svg"},
    {u"package-x-generic", ":/types/archive.svg"},
    {u"x-office-document", ":/types/document.svg"},
    {u"x-office-spreadsheet", ":/types/spreadsheet.svg"},
    {u"x-office-presentation", ":/types/presentation.svg"},
    {u"text-x-script", ":/types/script.svg"},
    {u"image-", ":/types/image.svg"},
    {u"audio-", ":/types/audio.svg"},
    {u"video-", ":/types/video.svg"},
    {u"font-", ":/types/font.svg"},
    {u"text-", ":/types/text.svg"},
};

const char *const kGenericFile = ":/types/file.svg";

// The first matching entry wins. This is why "text-x-script" gives script.svg while "text-plain"
// falls through to the "text-" prefix and gives text.svg.
const char *BundledResource(QStringView iconName)
{
    for (const TBundled &entry : kBundled) {
        const QStringView name(entry.iconName);
        if (name.endsWith(u'-') ? iconName.startsWith(name) : iconName == name)
            return entry.resource;
    }
    // Every miss returns this same pointer, so callers can detect "no bundled picture" by
    // comparing addresses.
    return kGenericFile;
}

// The theme's icon for the first name it has, else our picture for the first name.
QIcon ThemeOrBundled(std::initializer_list<QString> names)
{
    // Every name is tried in the theme before any bundled picture, so a theme icon for a later,
    // more generic name beats a bundled picture for an earlier one. Empty names, such as a type
    // without a generic icon name, are skipped.
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    for (const QString &name : names) {
        if (!name.isEmpty() && BundledResource(name) != kGenericFile)
            return TSystemIcons::BundledIcon(name);
    }
    // An empty name matches no entry, so this yields the generic file picture.
    return TSystemIcons::BundledIcon(u"");
}

} // namespace

void TSystemIcons::InitSystemImageList()
{
    // Only an unset theme, or hicolor as the primary theme, is replaced; a theme the user chose is
    // kept.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon TSystemIcons::BundledIcon(QStringView iconName)
{
    return QIcon(QString::fromLatin1(BundledResource(iconName)));
}

QIcon TSystemIcons::GetSysIconIndex(const QString &path, bool isFolder)
{
    if (isFolder)
        return FolderIcon();
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole path; "a/b.txt" gives slash 1
    // and the name "b.txt".
    const qsizetype slash = path.lastIndexOf(u'/');
    return FileIcon(QStringView(path).mid(slash + 1));
}

QIcon TSystemIcons::FolderIcon()
{
    if (FFolder.isNull())
        FFolder = ThemeOrBundled({QStringLiteral("folder")});
    return FFolder;
}

QIcon TSystemIcons::GenericFileIcon()
{
    if (FGenericFile.isNull()) {
        // Tries two theme names in turn; the bundled generic picture is the last resort.
        FGenericFile = QIcon::fromTheme(QStringLiteral("application-x-generic"));
        if (FGenericFile.isNull())
            FGenericFile = QIcon::fromTheme(QStringLiteral("text-x-generic"));
        if (FGenericFile.isNull())
            FGenericFile = BundledIcon(u"");
    }
    return FGenericFile;
}

QIcon TSystemIcons::ExtIcon(const QString &ext)
{
    if (ext.isEmpty() || ext == qs::platform::NoExtensionKey() || ext == QLatin1String("."))
        return GenericFileIcon();
    // Lower-casing the key makes ".TXT" and ".txt" share one cache entry and one type lookup.
    const QString key = qs::platform::LocaleLower(ext);
    auto it = FByExt.constFind(key);
    if (it != FByExt.constEnd())
        return it.value();
    static const QMimeDatabase db;
    // Prefixing "x" forms a file name such as "x.txt". MatchExtension decides the type from that
    // name only, so no file is opened.
    const QMimeType type =
        db.mimeTypeForFile(QStringLiteral("x") + key, QMimeDatabase::MatchExtension);
    // A default type means no type matched the extension. Otherwise the specific icon name is
    // tried before the generic one.
    QIcon icon = type.isDefault() ? GenericFileIcon()
                                  : ThemeOrBundled({type.iconName(), type.genericIconName()});
    // Generic results are cached too, so an unknown extension is looked up only once.
    FByExt.insert(key, icon);
    return icon;
}

QIcon TSystemIcons::FileIcon(QStringView fileName)
{
    // "a.tar.gz" gives ".gz", while "README" gives an empty extension and so the generic file
    // icon.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name that starts with its only dot (".bashrc") has that dot as its extension.
    return ExtIcon(dot >= 0 ? fileName.mid(dot).toString() : QString());
}

QVariant TExtIconItem::data(int column, int role) const
{
    // Only the icon column's decoration triggers the lookup, once per row, cached in the mutable
    // `FIcon`. All other columns and roles go to the base item.
    if (column == FIconColumn && role == Qt::DecorationRole) {
        if (FIcon.isNull())
            FIcon = FIcons.ExtIcon(FExt);
        return FIcon;
    }
    return QTreeWidgetItem::data(column, role);
}
