// The treemap layouts: the squarified core and the four layouts built on it
// (largest files, folders, files in folders, duplicates), each with its
// painting, hit testing and selection.
#pragma once

#include "treemap/DupGroup.h"
#include "treemap/DupTreemapLayout.h"
#include "treemap/FolderTreemapLayout.h"
#include "treemap/Geometry.h"
#include "treemap/HierTreemapLayout.h"
#include "treemap/TreemapLayout.h"
