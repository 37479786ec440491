#include "drilledit.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>

DrillEdit::DrillEdit(QWidget *parent) : QLineEdit(parent) {}

void DrillEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    m_echo.clear();
    // A syllable still being composed belongs to the answer: have it committed before judging.
    if (enter)
        commitComposition();
    const QString typed = enter ? QString(QChar(13)) : event->text();
    for (QChar key : typed)
        emit keyPress(key);
    QLineEdit::keyPressEvent(event);
    // Enter is handled here; it must not travel on to any button.
    if (enter)
        event->accept();
}

void DrillEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Qt commits a composition itself when the box loses focus, and ibus-hangul commits the
    // same syllable again once its reset reaches it, by then into a box emptied for a new game.
    if (!m_echo.isEmpty() && m_preedit.isEmpty() && event->commitString() == m_echo) {
        m_echo.clear();
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        inputMethodEvent(&rest);
        return;
    }
    if (!event->preeditString().isEmpty())
        m_echo.clear();
    // A composition committed whole in one event is how Qt flushes it for the input method.
    m_flushed = !m_preedit.isEmpty() && event->commitString() == m_preedit ? m_preedit : QString();
    m_preedit = event->preeditString();
    QLineEdit::inputMethodEvent(event);
}

void DrillEdit::focusOutEvent(QFocusEvent *event)
{
    m_echo = m_flushed;
    QLineEdit::focusOutEvent(event);
}

void DrillEdit::commitComposition()
{
    if (m_preedit.isEmpty())
        return;
    const QString composed = m_preedit;
    QGuiApplication::inputMethod()->commit();
    // No input method took it (or none is running): commit the composed text ourselves, and
    // have the input method drop its own copy of it.
    if (!m_preedit.isEmpty()) {
        QInputMethodEvent commit;
        commit.setCommitString(composed);
        inputMethodEvent(&commit);
        QGuiApplication::inputMethod()->reset();
    }
    // As on losing the focus, the input method may commit the flushed syllable once more.
    m_echo = composed;
}
