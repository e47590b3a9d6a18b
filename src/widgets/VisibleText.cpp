#include "VisibleText.h"

QString VisibleText(QStringView text)
{
    QString shown = text.toString();
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
        else if (u == 0x2028 || u == 0x2029)
            c = QChar(char16_t(0x2424));
    }
    return shown;
}

QString TVisibleTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // The base turns a line feed into a line break; strings are shown here instead.
    if (value.typeId() == QMetaType::QString)
        return VisibleText(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}
