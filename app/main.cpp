#include "application.h"
#include "classicstyle.h"
#include "inputmethod.h"
#include "tform2.h"

#include <QIcon>

int main(int argc, char *argv[])
{
    // Before the application object: Qt reads QT_IM_MODULE as it starts.
    inputmethod::chooseModule();
    DrillApplication app(argc, argv);
    DrillApplication::setStyle(new ClassicStyle);
    // Matches the desktop entry, so desktops group the window with its launcher. The display
    // name stays unset: Qt would append it to the caption.
    DrillApplication::setApplicationName(QStringLiteral("hangul-drill"));
    DrillApplication::setDesktopFileName(QStringLiteral("hangul-drill"));
    DrillApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON.png")));

    TForm2 window(DrillApplication::title());
    window.show();
    return app.exec();
}
