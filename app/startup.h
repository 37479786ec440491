#pragma once

class DrillApplication;

// Gives the application its look and names, creates the drill window as its main window and
// runs the event loop until that window closes; returns the program's exit status. A failure
// while the window is built is shown in the error box, and the program then ends with a
// failure status.
int runDrill(DrillApplication &app);
