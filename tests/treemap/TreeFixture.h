// Small helpers that build scan trees bottom-up for the treemap tests.
#pragma once

#include "scan/ScanModel.h"
#include "treemap/Geometry.h"

#include <QImage>
#include <QString>
#include <memory>
#include <ostream>
#include <vector>

inline std::ostream &operator<<(std::ostream &os, const TRect &r)
{
    return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace treemap_test {

// A folder with files of the given names and sizes.
inline std::unique_ptr<TDirNode> Folder(const QString &path,
                                        std::vector<std::pair<QString, qint64>> files = {})
{
    auto node = TDirNode::MakeFolder(path);
    for (const auto &[name, size] : files)
        node->AddLeaf(name, size);
    return node;
}

// The file of a folder by name.
inline TFileLeaf *FileOf(TDirNode &dir, const QString &name)
{
    for (TFileLeaf &leaf : dir.Leaves)
        if (leaf.Name() == name)
            return &leaf;
    return nullptr;
}

// Every file of a tree, pre-order, folders' own files first.
inline void CollectFiles(TDirNode &dir, std::vector<TFileLeaf *> &out)
{
    std::vector<TDirNode *> stack{&dir};
    while (!stack.empty()) {
        TDirNode *d = stack.back();
        stack.pop_back();
        for (TFileLeaf &leaf : d->Leaves)
            out.push_back(&leaf);
        for (auto it = d->Children.rbegin(); it != d->Children.rend(); ++it)
            stack.push_back(it->get());
    }
}

// The TColor of a pixel of a 32-bit image.
inline TColor PixelColor(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return TColor(qRed(p)) | (TColor(qGreen(p)) << 8) | (TColor(qBlue(p)) << 16);
}

inline QImage BlankImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::magenta); // anything the layouts never draw
    return img;
}

} // namespace treemap_test
