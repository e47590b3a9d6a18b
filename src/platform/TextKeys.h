// The two text keys every lookup in the program shares.
//
// PathKey: every UTF-16 code unit mapped by its simple one-to-one upper-case
// mapping; surrogates stay as they are, so the length never changes. Selection
// sets, lookups by path and the duplicate colour map all use it.
//
// ExtensionKey: the system locale's lower-case mapping; the empty extension
// becomes the literal "(none)".
#pragma once

#include <QString>
#include <QStringView>

namespace qs::platform {

QString PathKey(QStringView path);
QString LocaleLower(const QString &text);
QString ExtensionKey(const QString &ext);

// The literal key of files without an extension (never translated).
inline const QString &NoExtensionKey()
{
    static const QString key = QStringLiteral("(none)");
    return key;
}

} // namespace qs::platform
