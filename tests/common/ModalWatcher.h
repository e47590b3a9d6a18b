// Watches for modal windows that a test's click opens and answers them as a user
// would: a message box is read (text and icon) and answered with the next button
// of `answers`, or, when that list is empty, with No where the box asks and OK
// otherwise; `onWindow` may act on other windows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalWatcher
{
public:
    ModalWatcher()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
        FTimer.start(5);
    }

    // Called for every visible top-level window that is not a message box, on each look.
    std::function<void(QWidget *)> onWindow;
    // The buttons to press in the next boxes, in order.
    QList<QMessageBox::StandardButton> answers;
    QStringList messageTexts;
    QStringList messageTitles;
    QList<QMessageBox::Icon> icons;

private:
    void Look()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(window)) {
                messageTexts.append(box->text());
                messageTitles.append(box->windowTitle());
                icons.append(box->icon());
                Answer(box);
            } else if (onWindow) {
                onWindow(window);
            }
        }
    }
    void Answer(QMessageBox *box)
    {
        QMessageBox::StandardButton answer =
            answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        if (!box->button(answer))
            answer = QMessageBox::Ok;
        if (QAbstractButton *button = box->button(answer))
            button->click();
    }

    QTimer FTimer;
};
