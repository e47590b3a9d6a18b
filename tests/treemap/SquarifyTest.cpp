// The squarified core: rounding, the row test, bands and cells, the inset.
#include "treemap/Squarify.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

using namespace qs::treemap;

namespace {

struct TestEntry
{
    double Area = 0;
    qint64 Weight = 0;
    int Id = 0;
};

struct Placed
{
    int Id;
    TRect Cell;
};

// Scales the weights into rect as a folder's members, squarifies, and returns
// the cells in placement order.
std::vector<Placed> Layout(const std::vector<qint64> &weights, TRect rect)
{
    std::vector<TestEntry> entries;
    for (size_t i = 0; i < weights.size(); ++i)
        entries.push_back({0, weights[i], int(i)});
    std::vector<Placed> out;
    if (!ScaleAndSort(entries, rect))
        return out;
    Squarify(std::span<const TestEntry>(entries), rect, 0,
             [&](const TestEntry &e, const TRect &cell, int) {
                 out.push_back({e.Id, cell});
             });
    return out;
}

std::vector<TRect> Cells(const std::vector<Placed> &placed)
{
    std::vector<TRect> out;
    for (const Placed &p : placed)
        out.push_back(p.Cell);
    return out;
}

} // namespace

TEST(SquarifyRounding, HalvesGoToTheEvenNeighbour)
{
    const std::pair<double, qint64> cases[] = {
        {2.5, 2},
        {3.5, 4},
        {6.5, 6},
        {0.5, 0},
        {1.5, 2},
        {-2.5, -2},
        {2.49, 2},
        {2.51, 3},
        {233.33, 233},
        {1e30, 4000000000000000000LL},
        {-1e30, -4000000000000000000LL},
    };
    for (const auto &[v, expected] : cases)
        EXPECT_EQ(RoundHalfEven(v), expected) << v;
}

TEST(SquarifyLayout, WorkedExamples)
{
    struct Case
    {
        const char *name;
        std::vector<qint64> weights;
        TRect rect;
        std::vector<TRect> cells;
    };
    const Case cases[] = {
        {"6,6,4,3,2,2,1 in 600x400",
         {6, 6, 4, 3, 2, 2, 1},
         {0, 0, 600, 400},
         {{0, 0, 300, 200},
          {0, 200, 300, 400},
          {300, 0, 472, 233},
          {472, 0, 600, 233},
          {300, 233, 420, 400},
          {420, 233, 540, 400},
          {540, 233, 600, 400}}},
        // The first band is 6 wide (6.5 rounds to 6); the second cell is 9 high,
        // leaving the strip (6, 9, 10, 10) uncovered.
        {"65/35 in 10x10", {65, 35}, {0, 0, 10, 10}, {{0, 0, 6, 10}, {6, 0, 10, 9}}},
        {"two equal in a square", {1, 1}, {0, 0, 100, 100}, {{0, 0, 100, 50}, {0, 50, 100, 100}}},
        {"single member", {42}, {3, 4, 50, 20}, {{3, 4, 50, 20}}},
        {"offset rectangle", {1, 1}, {-10, 5, 10, 15}, {{-10, 5, 0, 15}, {0, 5, 10, 15}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Cells(Layout(c.weights, c.rect)), c.cells) << c.name;
}

TEST(SquarifyLayout, OneLargeAndThirtySmallGiveTwentySixCells)
{
    std::vector<qint64> weights{100};
    weights.insert(weights.end(), 30, 1);
    const std::vector<Placed> placed = Layout(weights, {0, 0, 20, 5});
    ASSERT_EQ(placed.size(), 26u);
    EXPECT_EQ(placed[0].Id, 0);
    EXPECT_EQ(placed[0].Cell, (TRect{0, 0, 15, 5}));
    for (const Placed &p : placed) {
        EXPECT_FALSE(p.Cell.IsEmpty());
        EXPECT_GE(p.Cell.Left, 0);
        EXPECT_LE(p.Cell.Right, 20);
    }
    // Cells never overlap.
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const TRect &a = placed[i].Cell, &b = placed[j].Cell;
            const bool overlap =
                a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
            EXPECT_FALSE(overlap) << a << " " << b;
        }
}

TEST(SquarifyLayout, ZeroAreaEntriesGetNoCell)
{
    std::vector<TestEntry> entries{{50, 50, 1}, {30, 30, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}};
    std::vector<int> ids;
    Squarify(std::span<const TestEntry>(entries), TRect{0, 0, 10, 8}, 0,
             [&](const TestEntry &e, const TRect &, int) { ids.push_back(e.Id); });
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST(SquarifyLayout, DegenerateInputPlacesNothing)
{
    EXPECT_TRUE(Layout({1, 2, 3}, {0, 0, 0, 10}).empty());
    EXPECT_TRUE(Layout({1, 2, 3}, {10, 10, 5, 20}).empty());
    EXPECT_TRUE(Layout({0, 0}, {0, 0, 10, 10}).empty());
    EXPECT_TRUE(Layout({}, {0, 0, 10, 10}).empty());
    EXPECT_TRUE(Layout({-5, 0}, {0, 0, 10, 10}).empty());
    // A 1x1 target holds exactly the largest entry.
    const auto one = Layout({5, 3, 1}, {0, 0, 1, 1});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Cell, (TRect{0, 0, 1, 1}));
}

TEST(SquarifyWorstAspect, Values)
{
    const std::vector<TestEntry> row{{20, 0, 0}, {5, 0, 0}};
    // S = 25, Side 5: max(25*20/625, 625/(25*5)) = max(0.8, 5).
    EXPECT_DOUBLE_EQ(WorstAspect(std::span<const TestEntry>(row), 5), 5.0);
    EXPECT_EQ(WorstAspect(std::span<const TestEntry>(), 5), 1e300);
    EXPECT_EQ(WorstAspect(std::span<const TestEntry>(row), 0), 1e300);
    const std::vector<TestEntry> zero{{20, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(WorstAspect(std::span<const TestEntry>(zero), 5), 1e300);
}

TEST(SquarifyInset, OnlyCellsOfAtLeastTenByTen)
{
    const std::pair<TRect, TRect> cases[] = {
        {{0, 0, 9, 40}, {0, 0, 9, 40}},
        {{0, 0, 10, 10}, {1, 1, 9, 9}},
        {{5, 5, 40, 9}, {5, 5, 40, 9}},
        {{0, 0, 1, 1}, {0, 0, 1, 1}},
    };
    for (const auto &[cell, item] : cases)
        EXPECT_EQ(ItemInset(cell), item) << cell;
}
