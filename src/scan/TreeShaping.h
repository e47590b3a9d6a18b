// Shaping a finished scan tree for display, as functions of the tree: the size
// order of every folder's sub-folders and files, and the flat list of all files
// largest first. The window applies them once to each result, before anything
// else holds pointers into the tree; they touch nothing but the tree they are
// given, so they may run on any thread that owns it.
#pragma once

#include <QtGlobal>
#include <vector>

class TDirNode;
class TFileLeaf;

// Sorts the sub-folders (by `TotalSize`) and the files (by `Size`) of `root` and
// of every folder below it, largest first; files of equal size keep their order.
// Sub-folders move as owning pointers, so pointers to nodes stay valid; files
// move inside their folder, so pointers to files taken before are no longer
// valid. Deep trees are walked with an explicit stack.
void SortTreeBySize(TDirNode &root);

// Every file of the tree: `Files` largest first (files of equal size in no
// defined order), `TotalBytes` the sum of their sizes. Plain pointers into the
// tree.
struct TFileList
{
    std::vector<TFileLeaf *> Files;
    qint64 TotalBytes = 0;
};
TFileList FilesBySize(TDirNode &root);
