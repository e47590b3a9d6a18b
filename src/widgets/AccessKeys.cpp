/*
 * Gives each entry of one keyboard scope its own access key. WithoutAccessKey strips any marker a
 * text already has, KeyPosition picks a free letter, and WithAccessKeys writes '&' before that
 * letter, doubles literal ampersands and records the key in the shared `taken` set.
 * AssignAccessKeys gathers the texts of actions (menu titles for sub-menu entries) and then of
 * buttons, keys them in one pass, and writes the results back in that same order.
 */
#include "AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

QString WithoutAccessKey(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The '&' is skipped and the character after it kept, so "Save &As" gives "Save As". A
        // lone '&' at the very end is kept, since nothing follows it.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i; // "&x" is x, "&&" is "&"
        plain += text[i];
    }
    return plain;
}

QChar AccessKeyOf(const QString &text)
{
    // The loop stops one short of the end, so a trailing '&' is no key. A "&&" pair is stepped
    // over whole, so "A&&B" has no key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

namespace {

// Where the key of `plain` goes: a word's first letter not taken, else any
// letter or digit not taken; -1 when every one is taken.
qsizetype KeyPosition(const QString &plain, const QSet<QChar> &taken)
{
    for (const bool wordStartsOnly : {true, false}) {
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar c = plain[i];
            if (!c.isLetterOrNumber() || taken.contains(c.toLower()))
                continue;
            // In the first pass a character that follows a letter or digit is no word start.
            // Example: "File fix" with 'f' taken skips 'F' and the second 'f' in both passes, then
            // takes 'i' in the second pass, giving "F&ile fix".
            if (wordStartsOnly && i > 0 && plain[i - 1].isLetterOrNumber())
                continue;
            return i;
        }
    }
    return -1;
}

} // namespace

QStringList WithAccessKeys(const QStringList &texts, QSet<QChar> &taken)
{
    QStringList out;
    for (const QString &text : texts) {
        const QString plain = WithoutAccessKey(text);
        const qsizetype at = KeyPosition(plain, taken);
        QString keyed;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            // The key's marker, or the second '&' of a literal one.
            if (i == at || plain[i] == u'&')
                keyed += u'&';
            keyed += plain[i];
        }
        // A text with no free letter or digit stays without a key and adds nothing to `taken`.
        if (at >= 0)
            taken.insert(plain[at].toLower());
        out.append(keyed);
    }
    return out;
}

void AssignAccessKeys(const QList<QAction *> &actions, const QList<QAbstractButton *> &buttons,
                      QSet<QChar> &taken)
{
    QList<QAction *> keyed;
    QStringList texts;
    for (QAction *action : actions) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        keyed.append(action);
        texts.append(action->menu() ? action->menu()->title() : action->text());
    }
    for (QAbstractButton *button : buttons)
        texts.append(button->text());
    // Action texts come first and button texts after, so `i` must walk `out` in that same order
    // below.
    const QStringList out = WithAccessKeys(texts, taken);
    qsizetype i = 0;
    for (QAction *action : keyed) {
        if (action->menu())
            action->menu()->setTitle(out[i]);
        else
            action->setText(out[i]);
        ++i;
    }
    for (QAbstractButton *button : buttons)
        button->setText(out[i++]);
}

void AssignAccessKeys(QMenu *menu)
{
    QSet<QChar> taken;
    // Each sub-menu starts with an empty set, so its keys may repeat those of its parent.
    AssignAccessKeys(menu->actions(), {}, taken);
    for (QAction *action : menu->actions())
        if (action->menu())
            AssignAccessKeys(action->menu());
}
