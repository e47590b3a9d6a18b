// Quiltspan's own property sheet of one file or folder, shown when no file
// manager answers the request for its property sheet: name, location, kind,
// size, last-write time, owner and permissions, read from the file system
// (`qs::platform::GatherItemProperties`). Each item gets its own window, which
// frees itself when closed.
#pragma once

#include "platform/ItemInfo.h"

#include <QDialog>

class QLabel;

class TPropertiesDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPropertiesDialog)

public:
    // `folderSize`: the total that the scan counted for a folder (-1 when not
    // known); a file shows its own size.
    TPropertiesDialog(const qs::platform::ItemProperties &item, qint64 folderSize,
                      QWidget *parent = nullptr);

    // The value shown beside a field ("Name", "Location", "Kind", "Size",
    // "Modified", "Owner", "Permissions", "LinkTarget"); null for a field not shown.
    QLabel *Value(QStringView field) const;

private:
    void AddRow(const char16_t *caption, QStringView field, const QString &value);
};
