// Small icons for the lists and trees: the desktop's icon theme through Qt, a
// generic folder icon, and type icons by extension found without touching the
// disk. Icons are cached by extension, so filling thousands of rows costs one
// theme lookup per type. When the theme has no icon for a type, or the machine
// has no theme at all, the program's own pictures (one per kind of file: text,
// image, audio, video, archive, document, ...) stand in, so icons always show.
#pragma once

#include "SortableItem.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringView>
#include <QTreeWidgetItem>

class TSystemIcons
{
public:
    TSystemIcons() = default;
    Q_DISABLE_COPY_MOVE(TSystemIcons)

    // Sets up the theme once: outside a desktop session Qt names none, so the
    // installed Adwaita theme is named, with hicolor behind it.
    static void InitSystemImageList();

    // The icon of a folder or a file by its path. Folders all get the generic
    // folder icon; files their type's icon by extension (the disk is not read).
    QIcon GetSysIconIndex(const QString &path, bool isFolder);
    // The type icon of "x" + `ext`; "(none)" and "" give the generic file icon.
    QIcon GetSysIconIndexForExt(const QString &ext) { return ExtIcon(ext); }

    QIcon FolderIcon();
    // The type icon of a file name (by its extension; the file is never read).
    QIcon FileIcon(QStringView fileName);
    QIcon ExtIcon(const QString &ext);

    // The program's own picture for a theme icon name ("folder", "image-x-generic",
    // "x-office-document", ...); the generic file picture for names it has none for.
    static QIcon BundledIcon(QStringView iconName);

private:
    QIcon GenericFileIcon();
    QHash<QString, QIcon> FByExt;
    QIcon FFolder;
    QIcon FGenericFile;
};

// A list row whose type icon is looked up only when the row is first drawn. A
// disk can hold tens of thousands of distinct extensions, and finding a type
// icon costs a look through the desktop's type table, so the extension lists
// resolve icons for the rows on screen only. `icons` must outlive the row (the
// window empties its lists before the views that own the icons go).
class TExtIconItem : public TSortableItem
{
public:
    TExtIconItem(const QStringList &texts, int iconColumn, QString ext, TSystemIcons &icons)
        : TSortableItem(texts), FIconColumn(iconColumn), FExt(std::move(ext)), FIcons(icons)
    {
    }
    QVariant data(int column, int role) const override;
    const QString &Ext() const { return FExt; }

private:
    int FIconColumn;
    QString FExt;
    TSystemIcons &FIcons;
    mutable QIcon FIcon;
};
