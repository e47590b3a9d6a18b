// Watches for modal windows that a test's click opens and answers them as a user
// would: a message box is read and confirmed with OK; `onDialog` may act on others.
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
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(5);
    }

    // Called for every visible top-level window that is not a message box, on each look.
    std::function<void(QWidget *)> onWindow;
    QStringList messageTexts;

private:
    void Look()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(window)) {
                messageTexts.append(box->text());
                box->button(QMessageBox::Ok)->click();
            } else if (onWindow) {
                onWindow(window);
            }
        }
    }

    QTimer m_timer;
};
