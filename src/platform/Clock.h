// Time stamps: the 32-bit millisecond tick, FILETIME and TDateTime.
//
// FILETIME keeps the Windows form as one quint64: 100 ns intervals since
// 1601-01-01 UTC. TDateTime is a double: days since 1899-12-30 plus the fraction
// of the day, in local time; 0 means "no date".
#pragma once

#include <QtGlobal>
#include <ctime>

namespace qs::platform {

using FILETIME = quint64;
using TDateTime = double;

// Milliseconds from a monotonic clock, wrapping at 2^32; take differences as
// quint32 so the wrap is harmless.
quint32 GetTickCount();

// FILETIME of a stat time stamp; 0 for times before 1601.
FILETIME FileTimeFromUnix(qint64 seconds, qint64 nanoseconds);

// Calendar fields to TDateTime (milliseconds included). Returns false for
// fields out of range.
bool EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                    TDateTime &out);

// UTC FILETIME to local TDateTime with the system's local-time conversion;
// 0 for a zero time stamp or any failed conversion.
TDateTime FileTimeToLocalDateTime(FILETIME ft);

// Local calendar fields of a TDateTime (used for display and by the date filter's
// UI). Returns false for values of 0 or less.
struct DateTimeFields
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};
bool DecodeDateTime(TDateTime value, DateTimeFields &out);

} // namespace qs::platform
