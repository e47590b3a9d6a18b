// Access keys for menus and buttons in every language: the texts come from the
// translations without them, and each group of entries that share one keyboard
// scope (one menu; the menu bar with the window's buttons) is given its keys
// here, so that no two in a group are alike whatever the language.
#pragma once

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>

class QAction;
class QAbstractButton;
class QMenu;

// `text` without its access key marker ("&&" stays a literal "&").
QString WithoutAccessKey(const QString &text);
// The access key of `text`, lower-cased; a null QChar when it has none.
QChar AccessKeyOf(const QString &text);

// The texts with an access key each where a letter or digit not in `taken` is
// left: the first letter of a word first, then any other. The keys chosen are
// added to `taken`.
QStringList WithAccessKeys(const QStringList &texts, QSet<QChar> &taken);

// The entries of `menu` (separators aside) get their keys; its sub-menus get
// theirs, each on its own.
void AssignAccessKeys(QMenu *menu);
// The same for a group of actions and buttons that share one scope.
void AssignAccessKeys(const QList<QAction *> &actions, const QList<QAbstractButton *> &buttons,
                      QSet<QChar> &taken);
