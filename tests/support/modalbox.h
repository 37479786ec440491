// Helpers for tests that meet the drill's modal boxes: the box runs its own event loop, so
// the test acts from a timer once the box is up.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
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

// What a modal box showed, as whenBoxOpens below records it.
struct SeenBox
{
    bool opened = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QStringList buttonsLeftToRight;
    QString defaultButton;
    QString escapeButton;
    QString focused;
    bool centred = false;
};

// Once a modal box is open, records what it shows into `seen` and closes it with `close`.
inline void whenBoxOpens(QObject *owner, SeenBox &seen, std::function<void(QMessageBox *)> close)
{
    whenBoxOpens(owner, [&seen, close](QMessageBox *box) {
        seen.opened = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons)
            seen.buttons << button->text();
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QAbstractButton *button : buttons)
            seen.buttonsLeftToRight << button->text();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
        seen.focused = QApplication::focusWidget()
                           ? QApplication::focusWidget()->property("text").toString()
                           : QString();
        const QPoint offset =
            box->frameGeometry().center() - box->screen()->availableGeometry().center();
        seen.centred = offset.manhattanLength() <= 2;
        close(box);
    });
}
