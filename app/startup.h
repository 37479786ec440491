#pragma once

class DrillApplication;

// Watches the application object being made. Qt ends a program whose platform cannot start
// with an abort and advice to reinstall; where the reason is that no display is set, or none
// of them can be opened, this ends it with status 1 and one line that names the display it
// tried and says what to do. Qt's messages while the object is made are held back until the
// platform has started, then passed on as they came.
class PlatformStart
{
public:
    // programPath: the program as it was started (argv[0]), for the name the line begins with.
    explicit PlatformStart(const char *programPath);
    ~PlatformStart();
    PlatformStart(const PlatformStart &) = delete;
    PlatformStart &operator=(const PlatformStart &) = delete;

    // Call once the application object exists: the messages held back go out.
    void started();
};

// Gives the application its look and names, creates the drill window as its main window and
// runs the event loop until that window closes; returns the program's exit status. A failure
// while the window is built is shown in the error box, and the program then ends with a
// failure status.
int runDrill(DrillApplication &app);
