#include "TextKeys.h"

#include <QLocale>

namespace qs::platform {

QString PathKey(QStringView path)
{
    QString key(path.size(), Qt::Uninitialized);
    QChar *dst = key.data();
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        // QChar::toUpper on a single code unit leaves surrogates alone and never
        // changes the length, unlike QString::toUpper (which maps "ß" to "SS").
        dst[i] = c.isSurrogate() ? c : c.toUpper();
    }
    return key;
}

QString LocaleLower(const QString &text)
{
    return QLocale::system().toLower(text);
}

QString ExtensionKey(const QString &ext)
{
    if (ext.isEmpty())
        return NoExtensionKey();
    return LocaleLower(ext);
}

} // namespace qs::platform
