/*
 * Finds list and tree icons in the desktop theme, falling back to Qt's style pictures. Folder,
 * generic-file and per-extension icons are cached in the object on first use. InitSystemImageList
 * sets the theme names that the later theme lookups depend on.
 */
#include "SystemIcons.h"

#include "platform/TextKeys.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>

void TSystemIcons::InitSystemImageList()
{
    // Without a theme, or with only hicolor, few names resolve, so Adwaita is chosen; hicolor
    // stays the fallback for names Adwaita lacks.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon TSystemIcons::FolderIcon()
{
    // A null icon means it has not been looked up yet; later calls reuse the first result.
    if (FFolder.isNull()) {
        FFolder = QIcon::fromTheme(QStringLiteral("folder"));
        if (FFolder.isNull())
            FFolder = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    }
    return FFolder;
}

QIcon TSystemIcons::GenericFileIcon()
{
    if (FGenericFile.isNull()) {
        FGenericFile = QIcon::fromTheme(QStringLiteral("text-x-generic"));
        if (FGenericFile.isNull())
            FGenericFile = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    return FGenericFile;
}

QIcon TSystemIcons::ExtIcon(const QString &ext)
{
    if (ext.isEmpty() || ext == qs::platform::NoExtensionKey() || ext == QLatin1String("."))
        return GenericFileIcon();
    // The cache key is lower-cased, so ".TXT" and ".txt" share one entry.
    const QString key = qs::platform::LocaleLower(ext);
    auto it = FByExt.constFind(key);
    if (it != FByExt.constEnd())
        return it.value();
    static const QMimeDatabase db;
    // A name such as "x.pdf" is matched by its extension alone, so no file is opened.
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x") + key, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = GenericFileIcon();
    FByExt.insert(key, icon);
    return icon;
}

QIcon TSystemIcons::FileIcon(const QString &fileName)
{
    // Everything from the last dot: "a.tar.gz" gives ".gz", ".bashrc" gives ".bashrc", and
    // "README" gives "", which means the generic icon.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return ExtIcon(dot >= 0 ? fileName.mid(dot) : QString());
}
