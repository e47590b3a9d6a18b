#include "TreeShaping.h"

#include "ScanModel.h"

#include <algorithm>

void SortTreeBySize(TDirNode &root)
{
    std::vector<TDirNode *> stack{&root};
    while (!stack.empty()) {
        TDirNode *node = stack.back();
        stack.pop_back();
        std::sort(node->Children.begin(), node->Children.end(),
                  [](const auto &a, const auto &b) { return a->TotalSize > b->TotalSize; });
        std::stable_sort(node->Leaves.begin(), node->Leaves.end(),
                         [](const TFileLeaf &a, const TFileLeaf &b) { return a.Size > b.Size; });
        for (const auto &child : node->Children)
            stack.push_back(child.get());
    }
}

TFileList FilesBySize(TDirNode &root)
{
    TFileList list;
    list.Files.reserve(size_t(std::max<qint64>(0, root.TotalFiles)));
    // A folder's files first, then its sub-folders in order.
    std::vector<TDirNode *> stack{&root};
    while (!stack.empty()) {
        TDirNode *node = stack.back();
        stack.pop_back();
        for (TFileLeaf &leaf : node->Leaves)
            list.Files.push_back(&leaf);
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            stack.push_back(it->get());
    }
    std::sort(list.Files.begin(), list.Files.end(),
              [](const TFileLeaf *a, const TFileLeaf *b) { return a->Size > b->Size; });
    for (const TFileLeaf *leaf : list.Files)
        list.TotalBytes = SaturatingAdd(list.TotalBytes, leaf->Size);
    return list;
}
