#include "application.h"
#include "startup.h"

int main(int argc, char *argv[])
{
    DrillApplication app(argc, argv);
    return runDrill(app);
}
