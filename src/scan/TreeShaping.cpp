#include "TreeShaping.h"

#include "ScanModel.h"

#include <algorithm>
#include <vector>

void SortChildrenBySize(TDirNode &root)
{
    std::vector<TDirNode *> stack{&root};
    while (!stack.empty()) {
        TDirNode *node = stack.back();
        stack.pop_back();
        std::sort(node->Children.begin(), node->Children.end(),
                  [](const auto &a, const auto &b) { return a->TotalSize > b->TotalSize; });
        for (const auto &child : node->Children)
            stack.push_back(child.get());
    }
}
