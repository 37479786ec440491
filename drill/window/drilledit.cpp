#include "drilledit.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>

DrillEdit::DrillEdit(QWidget *parent) : QLineEdit(parent) {}

void DrillEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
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
    m_preedit = event->preeditString();
    QLineEdit::inputMethodEvent(event);
}

void DrillEdit::commitComposition()
{
    if (m_preedit.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();
    // No input method took it (or none is running): commit the composed text ourselves.
    if (!m_preedit.isEmpty()) {
        QInputMethodEvent commit;
        commit.setCommitString(m_preedit);
        inputMethodEvent(&commit);
    }
}
