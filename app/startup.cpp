#include "startup.h"

#include "application.h"
#include "classicstyle.h"
#include "failure.h"
#include "tform2.h"
#include "title.h"

#include <QIcon>

#include <cstdlib>
#include <optional>

int runDrill(DrillApplication &app)
{
    DrillApplication::setStyle(new ClassicStyle);
    // Matches the desktop entry, so desktops group the window with its launcher. The display
    // name stays unset: Qt would append it to the caption.
    DrillApplication::setApplicationName(QStringLiteral("hangul-drill"));
    DrillApplication::setDesktopFileName(QStringLiteral("hangul-drill"));
    DrillApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON.png")));

    std::optional<TForm2> window;
    if (!runHandler([&window] { window.emplace(applicationTitle()); }))
        return EXIT_FAILURE;
    window->show();
    return app.exec();
}
