// Small icons for the lists and trees: the desktop's icon theme through Qt, a
// generic folder icon, and type icons by extension found without touching the
// disk. Icons are cached by extension, so filling thousands of rows costs one
// theme lookup per type. When the theme has no icon, Qt's own standard pictures
// stand in, so a machine without an icon theme still shows icons.
#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

class TSystemIcons
{
public:
    // Sets up the fallback theme once (outside a desktop session Qt names none).
    static void InitSystemImageList();

    QIcon FolderIcon();
    // The type icon of a file name (by its extension; the file is never read).
    QIcon FileIcon(const QString &fileName);
    // The type icon of "x" + extension; "(none)" and "" give the generic file icon.
    QIcon ExtIcon(const QString &ext);

private:
    QIcon GenericFileIcon();
    QHash<QString, QIcon> FByExt;
    QIcon FFolder;
    QIcon FGenericFile;
};
