#include "TreeShaping.h"

#include "ScanModel.h"

#include <algorithm>
#include <utility>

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
    // Sorted with each size beside its file: the comparisons then never reach
    // into the leaves, which lie scattered over memory. The order is the one a
    // sort of the files by size alone gives.
    std::vector<std::pair<qint64, TFileLeaf *>> bySize;
    bySize.reserve(list.Files.capacity());
    std::vector<TDirNode *> stack{&root};
    while (!stack.empty()) {
        TDirNode *node = stack.back();
        stack.pop_back();
        for (TFileLeaf &leaf : node->Leaves) {
            bySize.emplace_back(leaf.Size, &leaf);
            list.TotalBytes = SaturatingAdd(list.TotalBytes, leaf.Size);
        }
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            stack.push_back(it->get());
    }
    std::sort(bySize.begin(), bySize.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[size, leaf] : bySize)
        list.Files.push_back(leaf);
    return list;
}
