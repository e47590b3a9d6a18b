// The size and share texts of every view, and the filling of translated format
// texts ("%s", "%d", "%.1f", "%.2f" and "%%").
//
// Numbers with decimals use the user's locale's decimal separator and no group
// separators; whole numbers are plain decimal digits.
#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>

// Fills the placeholders of `format` in order with the texts of `args` (each
// already formatted by the caller); "%%" gives "%". Placeholders without an
// argument stay as they are.
QString FormatText(QStringView format, std::initializer_list<QString> args);

// A number with `decimals` digits after the locale's decimal separator.
QString FormatFixed(double value, int decimals);

// "%d B", "%.1f KB", "%.1f MB", "%.2f GB" or "%.2f TB" (multiples of 1024),
// the format translated first.
QString FormatBytes(qint64 bytes);

// Part / Whole as "%.2f%%"; "0.00%" when Whole is 0 or less.
QString FormatPercent(qint64 part, qint64 whole);
