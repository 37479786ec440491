// Helpers for tests that meet the drill's modal boxes: the box runs its own event loop, so
// the test acts from a timer once the box is up.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

// Runs `whileOpen` once a modal message box is up and active. The polling timer belongs to
// `owner`, so it goes with it if no box ever opens.
inline void whenBoxOpens(QObject *owner, std::function<void(QMessageBox *)> whileOpen)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, whileOpen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow())
            return;
        poll->stop();
        poll->deleteLater();
        whileOpen(box);
    });
    poll->start(10);
}

inline void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            button->click();
}
