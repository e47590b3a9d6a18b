// A deterministic scan tree built in memory with the shape of the scan
// benchmark's disk tree (bench/gen_tree.cpp): folders in a random recursive
// tree, files spread over them with heavy-tailed weights, log-normal sizes, a
// skewed mix of extensions, names without a dot or starting with one, and a
// share of duplicates (same name in varying case, same size).
#pragma once

#include "scan/ScanModel.h"

#include <memory>

std::unique_ptr<TDirNode> MakeMemTree(long files, long folders, unsigned long long seed);
