// The drawing rules, pixel by pixel: fill inset, outline, selection frame, and
// the same pixels through the direct image path and through QPainter calls.
#include "TreeFixture.h"
#include "treemap/HierTreemapLayout.h"
#include "treemap/TreemapLayout.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace treemap_test;

namespace {

constexpr TColor kTxt = 0x6862E3; // ColorForExt(".txt")

// What one item of the largest-files layout (whose item is its cell) must
// leave at a pixel, on a canvas holding only that item.
TColor Expected(const TRect &r, bool selected, int x, int y)
{
    const auto inside = [](const TRect &q, int px, int py) {
        return q.Left <= px && px < q.Right && q.Top <= py && py < q.Bottom;
    };
    if (selected) {
        const TRect outer{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
        const TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
        if (inside(outer, x, y) && !inside(inner, x, y))
            return 0xFFFFFF;
    }
    if (!inside(r, x, y))
        return 0x000000;
    const bool outlined = r.Width() >= 6 && r.Height() >= 6;
    if (outlined && (x == r.Left || x == r.Right - 1 || y == r.Top || y == r.Bottom - 1))
        return 0x000000;
    const bool inset = r.Width() >= 10 && r.Height() >= 10;
    if (inset && !inside(r.Inset(1), x, y))
        return 0x000000;
    return kTxt;
}

QImage PaintSingle(const TRect &r, bool selected, bool throughPainter)
{
    auto dir = Folder("/p", {{"a.txt", 1}});
    std::vector<TFileLeaf *> files{&dir->Leaves[0]};
    TTreemapLayout l;
    l.BuildFromFiles(files, r);
    if (selected)
        l.SetSingleSelected(&l.Items()[0]);
    QImage img = BlankImage(r.Right + 4, r.Bottom + 4);
    QPainter p(&img);
    if (throughPainter)
        p.setClipRect(QRect(0, 0, img.width(), img.height())); // forces QPainter calls
    l.Paint(p);
    return img;
}

} // namespace

TEST(PaintRules, FillOutlineAndFramePixels)
{
    const TRect rects[] = {
        {3, 3, 8, 53},  // 5 x 50: filled, no outline
        {3, 3, 9, 9},   // 6 x 6: outlined, filled to the edge
        {3, 3, 12, 43}, // 9 x 40: outlined, not inset
        {3, 3, 13, 13}, // 10 x 10: fill inset, outlined
        {4, 5, 34, 25}, // 30 x 20
        {3, 3, 4, 4},   // 1 x 1
        {3, 3, 5, 6},   // 2 x 3
        {0, 0, 8, 8},   // frame partly outside the image
    };
    for (const TRect &r : rects)
        for (bool selected : {false, true})
            for (bool throughPainter : {false, true}) {
                const QImage img = PaintSingle(r, selected, throughPainter);
                int wrong = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x)
                        if (PixelColor(img, x, y) != Expected(r, selected, x, y) && ++wrong < 4)
                            ADD_FAILURE() << r << " selected " << selected << " painter "
                                          << throughPainter << " at " << x << "," << y;
                EXPECT_EQ(wrong, 0) << r;
            }
}

TEST(PaintRules, BackgroundCoversTheWholeImageInEveryFormat)
{
    auto dir = Folder("/p", {{"a.txt", 1}});
    std::vector<TFileLeaf *> files{&dir->Leaves[0]};
    TTreemapLayout l;
    l.BuildFromFiles(files, {10, 10, 20, 20});
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32,
                             QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        QImage img(40, 30, f);
        img.fill(Qt::magenta);
        {
            QPainter p(&img);
            l.Paint(p);
        }
        EXPECT_EQ(PixelColor(img, 0, 0), 0u) << f;
        EXPECT_EQ(PixelColor(img, 39, 29), 0u) << f;
        EXPECT_EQ(PixelColor(img, 15, 15), kTxt) << f;
        EXPECT_EQ(qAlpha(img.pixel(15, 15)), 255) << f;
    }
}

TEST(PaintRules, SharedImageIsPaintedThroughThePainter)
{
    auto dir = Folder("/p", {{"a.txt", 1}});
    std::vector<TFileLeaf *> files{&dir->Leaves[0]};
    TTreemapLayout l;
    l.BuildFromFiles(files, {2, 2, 8, 8});
    QImage img = BlankImage(10, 10);
    const QImage copy = img; // shares the pixels until one side writes
    {
        QPainter p(&img);
        l.Paint(p);
    }
    EXPECT_EQ(PixelColor(img, 4, 4), kTxt);
    EXPECT_NE(PixelColor(copy, 4, 4), kTxt);
}

TEST(PaintRules, LargestFilesFramesAreCoveredByLaterItems)
{
    // Two 50 x 50 items side by side; the first one's frame reaches one pixel
    // into the second, which is drawn afterwards and covers it with its outline.
    auto dir = Folder("/p", {{"a.txt", 50}, {"b.txt", 50}});
    std::vector<TFileLeaf *> files{&dir->Leaves[0], &dir->Leaves[1]};
    TTreemapLayout l;
    l.BuildFromFiles(files, {0, 0, 100, 50});
    ASSERT_EQ(l.Items()[0].Rect, (TRect{0, 0, 50, 50}));
    l.SetSingleSelected(&l.Items()[0]);
    QImage img = BlankImage(100, 50);
    {
        QPainter p(&img);
        l.Paint(p);
    }
    EXPECT_EQ(PixelColor(img, 48, 25), 0xFFFFFFu);
    EXPECT_EQ(PixelColor(img, 49, 25), 0xFFFFFFu);
    EXPECT_EQ(PixelColor(img, 50, 25), 0x000000u); // the second item's outline
    EXPECT_EQ(PixelColor(img, 51, 25), kTxt);

    // Selecting the second one instead: its frame covers the first item's edge.
    l.SetSingleSelected(&l.Items()[1]);
    {
        QPainter p(&img);
        l.Paint(p);
    }
    EXPECT_EQ(PixelColor(img, 49, 25), 0xFFFFFFu);
    EXPECT_EQ(PixelColor(img, 48, 25), kTxt);
}
