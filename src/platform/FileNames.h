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

// Appends the decoded bytes to `out` (avoids a temporary in hot loops).
void AppendDecodedFileName(QString &out, std::string_view bytes);

} // namespace qs::platform
