// Choosing the input method module before the application starts, so that Korean typing works
// on a Wayland desktop where Qt's own Wayland path cannot reach the user's input method.
#pragma once

#include <QString>
#include <QStringList>
#include <QVersionNumber>

namespace inputmethod {

// What the choice depends on, as found before the application object exists.
struct Situation
{
    bool wayland = false;      // Qt is going to run on its Wayland platform
    bool moduleChosen = false; // QT_IM_MODULE is set: the user's choice stands
    QVersionNumber qt;         // the Qt in use
    // The text-input globals the compositor offers; only looked up where the Qt in use could
    // serve the input method through one of them.
    QStringList textInputs;
    bool ibusRunning = false;
    bool fcitx5Running = false;
    // Qt's input context plugins for the two.
    bool ibusModule = false;
    bool fcitx5Module = false;
};

// Whether this Qt can carry an input method over the compositor's text-input protocol.
bool waylandPathServes(const QVersionNumber &qt, const QStringList &textInputs);

// The input method module to use ("ibus", "fcitx5"), or empty to leave Qt's own choice.
QString moduleFor(const Situation &situation);

// Looks at the session and sets QT_IM_MODULE where moduleFor chooses a module. Call once,
// before the application object is made.
void chooseModule();

} // namespace inputmethod
