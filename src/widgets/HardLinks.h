// How the file lists show a file whose inode has several names (hard links):
// each name with the file's own size, a mark on its icon and a line in its
// tooltip. Only one name carries the file's bytes in totals; the others weigh 0
// there (see scan/ScanModel.h), but a list still tells what the file holds.
#pragma once

#include <QIcon>
#include <QString>

class TFileLeaf;

// The file's own size, of the kind the views show (apparent or on disk).
qint64 OwnSize(const TFileLeaf &leaf);
// The tooltip line of a hard link; empty for a file with one name.
QString HardLinkNote(const TFileLeaf &leaf);
// The icon with a small link mark in its lower right corner.
QIcon WithHardLinkMark(const QIcon &icon);
