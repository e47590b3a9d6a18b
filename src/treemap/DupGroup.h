// A group of duplicate files (same name regardless of letter case, same size)
// and the colour map by which the duplicates treemap finds each member file.
//
// The group borrows its files from the scan tree; it owns only its list.
#pragma once

#include "scan/ScanModel.h"
#include "treemap/Geometry.h"

#include <QHash>
#include <QString>
#include <vector>

class TDupGroup
{
public:
    QString FileName;
    qint64 Size = 0;
    FILETIME ModifiedFT = 0;
    TColor Color = 0x808080;
    std::vector<TFileLeaf *> Files;
};

// Every member file -> the colour of its group. Keyed by the file itself: a
// path key per member would cost the depth of each member in time and memory.
using TDupColorMap = QHash<const TFileLeaf *, TColor>;
