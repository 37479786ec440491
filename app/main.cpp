#include "application.h"
#include "tform2.h"

int main(int argc, char *argv[])
{
    DrillApplication app(argc, argv);
    DrillApplication::setStyle(QStringLiteral("Windows"));

    TForm2 window(DrillApplication::title());
    window.show();
    return app.exec();
}
