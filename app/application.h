#pragma once

#include <QApplication>

// The application object. Handlers report their own failures (runHandler); one that still
// reaches the event loop is shown here, for that one event, and the loop goes on.
class DrillApplication : public QApplication
{
    Q_OBJECT
public:
    DrillApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
