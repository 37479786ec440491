/*
 * Wraps Qt's event dispatch so that an exception escaping a handler is shown rather than ending
 * the program.
 */
#include "application.h"

#include "failure.h"

DrillApplication::DrillApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool DrillApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showFailure(std::current_exception());
    }
    // After a failure, the caller of this dispatch sees the event as handled.
    return true;
}
