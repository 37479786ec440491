// The application object of the widget tests: Qt's, with the drill's classic style, as the
// program runs.
#pragma once

#include "classicstyle.h"

#include <QApplication>

class ClassicApplication : public QApplication
{
public:
    ClassicApplication(int &argc, char **argv) : QApplication(argc, argv)
    {
        setStyle(new ClassicStyle);
    }
};
