// For tests that run under the program's own application object (DrillApplication), which
// shows every failure that escapes an event handler in a modal error box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Records the text of every error box opened while it lives, and closes each with its button,
// so a test can tell which failures reached the user and how often.
class ErrorBoxRecorder
{
public:
    ErrorBoxRecorder()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->icon() != QMessageBox::Critical || !box->isVisible())
                return;
            m_texts << box->text();
            box->buttons().first()->click();
        });
        m_poll.start(10);
    }

    QStringList texts() const { return m_texts; }

private:
    QTimer m_poll;
    QStringList m_texts;
};
