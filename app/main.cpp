#include "application.h"
#include "inputmethod.h"
#include "startup.h"

int main(int argc, char *argv[])
{
    // Before the application object: Qt reads QT_IM_MODULE as it starts.
    inputmethod::chooseModule();
    PlatformStart platform(argv[0]);
    DrillApplication app(argc, argv);
    platform.started();
    return runDrill(app);
}
