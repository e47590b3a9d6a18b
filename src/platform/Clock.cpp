/*
 * Converts between time stamps: a monotonic 32-bit millisecond tick, FILETIME ticks made from Unix
 * stat times, and TDateTime day counts to and from calendar fields. The calendar arithmetic runs
 * on day counts relative to 1970-01-01, which kDays1899To1970 shifts onto TDateTime's 1899-12-30
 * origin. Local time comes from localtime_r before it is encoded.
 */
#include "Clock.h"

#include <cmath>
#include <time.h>

namespace qs::platform {

namespace {

constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;
constexpr qint64 kTicksPerSecond = 10000000LL;

// Days from 0001-01-01 (proleptic Gregorian) to the given date.
qint64 DaysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Counts January and February as part of the previous year so that a leap day falls last in
    // its year; for example 1970-01-01 gives 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468; // days since 1970-01-01
}

// The inverse of DaysFromCivil: days since 1970-01-01 back to year, month and day, with negative
// counts giving earlier dates.
void CivilFromDays(qint64 z, int &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<qint64>(yoe) + era * 400 + (m <= 2));
}

const qint64 kDays1899To1970 = 25569; // 1899-12-30 .. 1970-01-01

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12; EncodeDateTime checks it before it calls this, so the table index
    // stays in range.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

} // namespace

quint32 GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The 64-bit count is cut to its low 32 bits, so the tick wraps about every 49.7 days.
    const quint64 ms =
        static_cast<quint64>(ts.tv_sec) * 1000u + static_cast<quint64>(ts.tv_nsec) / 1000000u;
    return static_cast<quint32>(ms);
}

FILETIME FileTimeFromUnix(qint64 seconds, qint64 nanoseconds)
{
    // An earlier time would make the sum negative, which the unsigned FILETIME cannot hold.
    if (seconds < -kSecondsFrom1601To1970)
        return 0;
    // For example, 0 seconds and 0 nanoseconds give 11644473600 × 10000000 ticks; any part of a
    // nanosecond count below 100 is dropped.
    return static_cast<FILETIME>(seconds + kSecondsFrom1601To1970) * kTicksPerSecond +
           static_cast<FILETIME>(nanoseconds / 100);
}

bool EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                    TDateTime &out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // For example, 1970-01-01 12:00 gives 0 + 25569 days and a fraction of 0.5, so 25569.5.
    const qint64 days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kDays1899To1970;
    const double frac = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
    // Dates before 1899-12-30 count the fraction away from zero, as TDateTime does.
    out = days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
    return true;
}

TDateTime FileTimeToLocalDateTime(FILETIME ft)
{
    if (ft == 0)
        return 0;
    const qint64 unixSeconds = static_cast<qint64>(ft / kTicksPerSecond) - kSecondsFrom1601To1970;
    const int msec = static_cast<int>((ft % kTicksPerSecond) / 10000);
    const time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    TDateTime result = 0;
    // A leap second of 60 is clamped to 59, because EncodeDateTime would reject it and the whole
    // result would become 0.
    if (!EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, msec, result))
        return 0;
    return result;
}

bool DecodeDateTime(TDateTime value, DateTimeFields &out)
{
    // The negated test also rejects NaN, and isfinite rejects the infinities.
    if (!(value > 0) || !std::isfinite(value))
        return false;
    qint64 days = static_cast<qint64>(std::floor(value));
    qint64 ms = std::llround((value - static_cast<double>(days)) * 86400000.0);
    // Rounding can reach a full day, as for a value just below the next midnight; that case
    // becomes 00:00:00.000 of the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++days;
    }
    CivilFromDays(days - kDays1899To1970, out.year, out.month, out.day);
    out.hour = static_cast<int>(ms / 3600000);
    out.minute = static_cast<int>(ms / 60000 % 60);
    out.second = static_cast<int>(ms / 1000 % 60);
    out.msec = static_cast<int>(ms % 1000);
    return out.year >= 1 && out.year <= 9999;
}

} // namespace qs::platform
