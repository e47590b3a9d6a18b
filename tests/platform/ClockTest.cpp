/*
 * Checks the time helpers: Unix seconds and nanoseconds turned into 100-nanosecond counts since
 * 1601, day-count date values encoded and decoded, one converted to the other under a fixed zone,
 * and tick differences that survive the counter's wrap.
 */
#include "platform/Clock.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace qs::platform;

namespace {

// Runs the body with the local time zone set to UTC, so local times are predictable.
class UtcZone : public ::testing::Test
{
protected:
    // Notes whether TZ was set at all, so TearDown can unset it instead of leaving it empty; tzset
    // makes the C library re-read the zone after each change.
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        FOld = tz ? tz : "";
        FHad = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (FHad)
            setenv("TZ", FOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string FOld;
    bool FHad = false;
};

} // namespace

TEST(FileTime, CountsHundredNanosecondsSince1601)
{
    // 0 s gives the whole 1601-to-1970 span; 1 s adds 10,000,000 units and 500 ns adds 5, giving
    // the count ending in 010000005.
    EXPECT_EQ(FileTimeFromUnix(0, 0), 116444736000000000ULL);
    EXPECT_EQ(FileTimeFromUnix(1, 500), 116444736010000005ULL);
    // Exactly 1601 maps to 0, and an earlier second is clamped to 0 instead of wrapping.
    EXPECT_EQ(FileTimeFromUnix(-11644473600LL, 0), 0ULL);
    EXPECT_EQ(FileTimeFromUnix(-11644473601LL, 0), 0ULL); // before 1601: no time
}

TEST(DateTime, EncodesDaysSince1899)
{
    struct Case
    {
        int y, mo, d, h, mi, s, ms;
        double expected;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0.0},
        {1970, 1, 1, 0, 0, 0, 0, 25569.0},
        {2000, 1, 1, 12, 0, 0, 0, 36526.5},
        {1899, 12, 29, 6, 0, 0, 0, -1.25},
    };
    // Whole days count from 1899-12-30 and the time adds a fraction of a day; before that date the
    // fraction still adds away from zero, so day -1 at 06:00 is -1.25, not -0.75.
    for (const Case &c : cases) {
        TDateTime v = 99;
        ASSERT_TRUE(EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, v));
        EXPECT_DOUBLE_EQ(v, c.expected) << c.y << "-" << c.mo << "-" << c.d;
    }
    TDateTime v = 0;
    EXPECT_FALSE(EncodeDateTime(2023, 2, 29, 0, 0, 0, 0, v));
    EXPECT_FALSE(EncodeDateTime(2024, 13, 1, 0, 0, 0, 0, v));
}

TEST_F(UtcZone, FileTimeToLocalDateTimeConvertsAndDropsSubMilliseconds)
{
    EXPECT_EQ(FileTimeToLocalDateTime(0), 0.0);
    // 2000-01-01 12:00:00.250 UTC plus 0.7 ms that must be dropped.
    const FILETIME ft = FileTimeFromUnix(946728000, 250700000);
    TDateTime expected = 0;
    ASSERT_TRUE(EncodeDateTime(2000, 1, 1, 12, 0, 0, 250, expected));
    EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(ft), expected);
    // 1601 itself lies before 1899: zero or less means "no date" to callers.
    EXPECT_LE(FileTimeToLocalDateTime(1), 0.0);

    DateTimeFields f;
    ASSERT_TRUE(DecodeDateTime(expected, f));
    EXPECT_EQ(f.year, 2000);
    EXPECT_EQ(f.hour, 12);
    EXPECT_EQ(f.msec, 250);
}

TEST(Tick, DifferencesSurviveTheWrap)
{
    // Unsigned subtraction works modulo 2^32: 0x10 - 0xFFFFFFF0 is 0x20, so a span across the wrap
    // stays small.
    const quint32 before = 0xFFFFFFF0u;
    const quint32 after = 0x00000010u;
    EXPECT_EQ(quint32(after - before), 0x20u);
    const quint32 a = GetTickCount();
    const quint32 b = GetTickCount();
    EXPECT_LT(quint32(b - a), 1000u);
}
