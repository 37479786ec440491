#pragma once

#include <QApplication>

// The application object. A failure thrown inside an event handler is caught here for that one
// event and shown in an error box; the event loop then goes on.
class DrillApplication : public QApplication
{
    Q_OBJECT
public:
    DrillApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Caption of the error box and of the message box.
    static QString title();

    // The text of the error box: a "." is added when the last character sorts after ".".
    static QString errorText(const QString &failure);

private:
    void showError(const QString &failure);
};
