// Column widths scaled by the screen's pixels per inch.
#include "widgets/ListColumns.h"

#include <gtest/gtest.h>

// Each expected width is width × dpi / 96, rounded half away from zero. For example, 70 at 120 is
// 87.5, which gives 88, and −70 gives −88. At 96 a width is unchanged.
TEST(ColumnWidths, ScaleWithThePixelsPerInchAndRoundHalvesAwayFromZero)
{
    const struct
    {
        int width, dpi, scaled;
    } cases[] = {
        {220, 96, 220},  {220, 120, 275}, {95, 120, 119}, {145, 120, 181}, {70, 120, 88},
        {110, 120, 138}, {90, 144, 135},  {0, 144, 0},    {-70, 120, -88}, {320, 192, 640},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScaleColumnWidth(c.width, c.dpi), c.scaled) << c.width << " at " << c.dpi;
}
