// Lossless conversion between the kernel's file-name bytes and QString.
//
// Valid UTF-8 becomes its characters; every byte of an invalid sequence becomes
// the lone code unit U+DC80 + byte ("surrogate escape"). Encoding reverses the
// mapping exactly, so a name that is not valid UTF-8 is still found again and is
// never confused with another file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string_view>

namespace qs::platform {

QString DecodeFileName(std::string_view bytes);
QByteArray EncodeFileName(QStringView name);

// A name (or any text holding names) as it may be written to a terminal: a
// terminal obeys control characters, so a name holding ESC ] 0 ; could retitle
// or clear the user's terminal. C0 controls and DEL become their symbols
// (U+2400..U+2421, as the window shows them), the line and paragraph separators
// U+2424, and C1 controls and bytes that are not UTF-8 the escapes "\xNN" of
// their bytes. Everything else is kept; the result encodes as plain UTF-8.
QString TerminalText(QStringView text);

// Appends the decoded bytes to `out` (avoids a temporary in hot loops).
void AppendDecodedFileName(QString &out, std::string_view bytes);

} // namespace qs::platform
