#pragma once

#include <QLineEdit>

// The answer box. Every typed character is offered to keyPress before the box handles it, the
// way the drill's key handler expects; the box then types the character as the handlers left
// it, and nothing for one they turned into a NUL.
class DrillEdit : public QLineEdit
{
    Q_OBJECT
    // The input method to switch to on focus. Linux input methods are chosen by the user for the
    // whole session, so the setting is kept but has no effect here.
    Q_PROPERTY(QString imeName READ imeName WRITE setImeName)

public:
    explicit DrillEdit(QWidget *parent = nullptr);

    QString imeName() const { return m_imeName; }
    void setImeName(const QString &name) { m_imeName = name; }

signals:
    void keyPress(QChar &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void commitComposition();

    QString m_imeName;
    // What the input method is composing, shown in the box but not yet part of its text.
    QString m_preedit;
    // The last composition committed whole, and a commit of it expected once more.
    QString m_flushed;
    QString m_echo;
};
