#include "application.h"

#include "title.h"

#include <QMessageBox>
#include <exception>

DrillApplication::DrillApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool DrillApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        showError(QString::fromUtf8(failure.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown failure"));
    }
    return true;
}

QString DrillApplication::title()
{
    return applicationTitle(QCoreApplication::applicationFilePath());
}

QString DrillApplication::errorText(const QString &failure)
{
    if (!failure.isEmpty() && failure.back() > u'.')
        return failure + u'.';
    return failure;
}

void DrillApplication::showError(const QString &failure)
{
    QMessageBox box(QMessageBox::Critical, title(), errorText(failure));
    // A failure's text is shown as it stands, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}
