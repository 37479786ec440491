#include "drilledit.h"

#include "rules.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

// What Control+Enter types.
constexpr char16_t LineFeed = 10;

} // namespace

DrillEdit::DrillEdit(QWidget *parent) : QLineEdit(parent) {}

void DrillEdit::keyPressEvent(QKeyEvent *event)
{
    // A key the input method let through comes after any flush it made: nothing is pending.
    m_flushed.clear();
    m_echo.clear();
    const int code = event->key();
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    QString typed = event->text();
    if (enter) {
        // Enter types character 13 alone or with Shift, a line feed with Control, and nothing
        // with Alt or the logo key.
        const Qt::KeyboardModifiers held =
            event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        typed = held == Qt::NoModifier        ? QString(QChar(drill::Enter))
                : held == Qt::ControlModifier ? QString(QChar(LineFeed))
                                              : QString();
    }
    // A syllable still being composed belongs to the answer: have it committed before judging.
    if (typed == QChar(drill::Enter))
        commitComposition();
    // A handler may change the key it is offered: what it leaves is what the box types, and a
    // NUL types nothing.
    QString kept;
    for (QChar key : typed) {
        emit keyPress(key);
        if (!key.isNull())
            kept += key;
    }
    if (kept == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        // Typed as text alone, with no key or modifier of the original left to act on.
        QKeyEvent changed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kept);
        QLineEdit::keyPressEvent(&changed);
        event->setAccepted(changed.isAccepted());
    }
    // The box keeps Enter and the arrow and page keys it leaves unused: they must not press a
    // button or scroll the window beneath it.
    const bool navigation = code == Qt::Key_Up || code == Qt::Key_Down || code == Qt::Key_PageUp ||
                            code == Qt::Key_PageDown || code == Qt::Key_Left ||
                            code == Qt::Key_Right;
    if (enter || navigation)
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
