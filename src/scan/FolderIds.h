// Process-wide 32-bit ids of the live folder nodes.
//
// A file leaf names its folder by id instead of by pointer: a million leaves
// save 4 bytes each. Each TDirNode takes an id when it is made and gives it back
// when it is destroyed; ids are reused. Id 0 is never given and stands for no
// folder. The table grows in chunks that are never moved, so a node is found
// through its id without a lock by any thread that was handed the tree.
#pragma once

#include <QtGlobal>

class TDirNode;

namespace qs::scan {

quint32 AcquireFolderId(TDirNode *node);
void ReleaseFolderId(quint32 id);
// The node of a live id; nullptr for id 0.
TDirNode *FolderOfId(quint32 id);

} // namespace qs::scan
