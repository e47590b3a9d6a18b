/*
 * Finds the literal texts passed to Translate and TranslateLater in C++ source, and the printf
 * placeholders of a text. WithoutComments first blanks out comments while stepping over string and
 * character literals. TranslatedTextsIn then matches each call on that blanked copy and hands the
 * position after the parenthesis to ReadLiteral, which reads one literal per call so that adjacent
 * literals join. TranslatedTextsBelow runs this over every .h and .cpp file of a folder tree.
 */
#include "SourceTexts.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// The code with comments replaced by blanks (line breaks kept, so lines still count).
QString WithoutComments(const QString &code)
{
    QString out = code;
    const qsizetype n = code.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = code[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < n && code[i] != c; ++i) {
                if (code[i] == u'\\')
                    ++i;
            }
            ++i;
        } else if (c == u'/' && i + 1 < n && code[i + 1] == u'/') {
            for (; i < n && code[i] != u'\n'; ++i)
                out[i] = u' ';
        } else if (c == u'/' && i + 1 < n && code[i + 1] == u'*') {
            for (; i < n && !(code[i] == u'*' && i + 1 < n && code[i + 1] == u'/'); ++i) {
                if (code[i] != u'\n')
                    out[i] = u' ';
            }
            if (i < n)
                out[i] = out[i + 1] = u' ';
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

void SkipBlanks(const QString &code, qsizetype &i)
{
    while (i < code.size() && code[i].isSpace())
        ++i;
}

// Reads one literal at i ("...", u"..." or QStringLiteral("...")); false when there is none.
bool ReadLiteral(const QString &code, qsizetype &i, QString &text)
{
    qsizetype p = i;
    bool wrapped = false;
    if (QStringView(code).sliced(p).startsWith(u"QStringLiteral")) {
        p += 14;
        SkipBlanks(code, p);
        if (p >= code.size() || code[p] != u'(')
            return false;
        ++p;
        SkipBlanks(code, p);
        wrapped = true;
    }
    if (p < code.size() && code[p] == u'u' && p + 1 < code.size() && code[p + 1] == u'"')
        ++p;
    if (p >= code.size() || code[p] != u'"')
        return false;
    for (++p; p < code.size() && code[p] != u'"'; ++p) {
        QChar c = code[p];
        if (c == u'\\' && p + 1 < code.size()) {
            const QChar e = code[++p];
            c = e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e == u't' ? QChar(u'\t') : e;
        }
        text.append(c);
    }
    ++p;
    if (wrapped) {
        SkipBlanks(code, p);
        if (p >= code.size() || code[p] != u')')
            return false;
        ++p;
    }
    i = p;
    return true;
}

} // namespace

QList<SourceText> TranslatedTextsIn(const QString &code, const QString &fileName)
{
    static const QRegularExpression call(QStringLiteral(R"(\b(Translate|TranslateLater)\s*\()"));
    const QString plain = WithoutComments(code);
    QList<SourceText> texts;
    for (auto it = call.globalMatch(plain); it.hasNext();) {
        const auto match = it.next();
        qsizetype i = match.capturedEnd();
        SkipBlanks(plain, i);
        QString text;
        bool any = false;
        // Each pass appends one literal to text, so u"a " u"b" yields "a b".
        while (ReadLiteral(plain, i, text)) {
            any = true;
            SkipBlanks(plain, i);
        }
        // Only a call whose whole argument is a literal names a text.
        if (!any || i >= plain.size() || plain[i] != u')')
            continue;
        const int line = static_cast<int>(plain.left(match.capturedStart()).count(u'\n')) + 1;
        texts.append({text, QStringLiteral("%1:%2").arg(fileName).arg(line)});
    }
    return texts;
}

QList<SourceText> TranslatedTextsBelow(const QString &folder)
{
    QList<SourceText> texts;
    QDirIterator it(folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            texts += TranslatedTextsIn(QString::fromUtf8(file.readAll()), path);
    }
    return texts;
}

QStringList Placeholders(const QString &text)
{
    // Matches a percent sign followed by another percent, or by flags, an optional width and
    // precision (digits or *) and a conversion letter; "%%" is matched so that its second sign
    // cannot start a placeholder, and is then dropped.
    static const QRegularExpression placeholder(
        QStringLiteral(R"(%(%|[-+ 0#]*(\d+|\*)?(\.(\d+|\*))?[dioxXucsfFeEgGp]))"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QString p = it.next().captured(0);
        if (p != u"%%")
            found.append(p);
    }
    return found;
}
