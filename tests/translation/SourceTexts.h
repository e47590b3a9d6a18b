// Finds the texts that the program's sources translate: the string literals
// written as Translate(u"...") or TranslateLater(u"...") (also with a plain or
// QStringLiteral literal, and adjacent literals joined), comments left out.
#pragma once

#include <QString>
#include <QStringList>

struct SourceText
{
    QString text;
    QString where; // file:line
};

// Texts of one source file's content.
QList<SourceText> TranslatedTextsIn(const QString &code, const QString &fileName);
// Texts of every .h and .cpp file below a folder.
QList<SourceText> TranslatedTextsBelow(const QString &folder);

// The printf placeholders of a text in order ("%d", "%.1f", "%s"); "%%" is none.
QStringList Placeholders(const QString &text);
