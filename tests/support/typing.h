// Typing into a widget as the keyboard does, for the widget tests.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Each code point as one key press that carries it, the way X delivers typed characters: a
// character beyond U+FFFF comes as one key with both halves of its surrogate pair.
inline void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        i += length - 1;
    }
}
