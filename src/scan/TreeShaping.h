// Shaping a finished scan tree for display, as functions of the tree: the size
// order of every folder's sub-folders. The window applies it once to a result
// before any view holds pointers into the tree.
#pragma once

class TDirNode;

// Sorts the sub-folders of `root` and of every folder below it by `TotalSize`,
// largest first. Only the owning pointers move, so every pointer to a node stays
// valid. Deep trees are walked with an explicit stack.
void SortChildrenBySize(TDirNode &root);
