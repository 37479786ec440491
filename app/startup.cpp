#include "startup.h"

#include "application.h"
#include "classicstyle.h"
#include "failure.h"
#include "tform2.h"
#include "title.h"

#include <QByteArray>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::mutex heldLock;
std::vector<HeldMessage> held;
const char *programName = "hangul-drill";

void passOn(const HeldMessage &message)
{
    const QMessageLogContext context(
        message.file.isNull() ? nullptr : message.file.constData(), message.line,
        message.function.isNull() ? nullptr : message.function.constData(),
        message.category.isNull() ? nullptr : message.category.constData());
    previousHandler(message.type, context, message.text);
}

// Passes on, in order, the messages held back so far.
void passOnHeld()
{
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        messages.swap(held);
    }
    for (const HeldMessage &message : messages)
        passOn(message);
}

// Whether a display that Qt's own platforms would connect to can be opened: asked only when the
// program is about to end, to tell a display that cannot be reached from another fault.
bool xDisplayOpens()
{
    // A failed connection is an object too, and is given back the same way.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}

bool waylandDisplayOpens()
{
    // Without a runtime folder only a display given by its path can be reached; the library
    // would complain on standard error about the folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") &&
        !qgetenv("WAYLAND_DISPLAY").startsWith('/'))
        return false;
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
}

// The platform could not start. Where no display it could use can be opened, says so in one
// line; any other failure is Qt's to describe. Either way the program ends with status 1.
[[noreturn]] void endWithoutPlatform(const QMessageLogContext &context, const QString &text)
{
    // QT_QPA_PLATFORM set by the user names the platforms Qt tried; unset, it tries the two.
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    const bool x = platforms.isEmpty() || platforms.contains("xcb");
    const bool wayland = platforms.isEmpty() || platforms.contains("wayland");
    const QByteArray xDisplay = x ? qgetenv("DISPLAY") : QByteArray();
    const QByteArray waylandDisplay = wayland ? qgetenv("WAYLAND_DISPLAY") : QByteArray();
    if ((x || wayland) && !(x && xDisplayOpens()) && !(wayland && waylandDisplayOpens())) {
        QByteArray tried;
        if (!waylandDisplay.isEmpty())
            tried = waylandDisplay + " (WAYLAND_DISPLAY)";
        if (!xDisplay.isEmpty())
            tried += (tried.isEmpty() ? "" : " nor ") + xDisplay + " (DISPLAY)";
        const QByteArray reason = tried.isEmpty()
                                      ? QByteArray("no display is set (neither DISPLAY nor "
                                                   "WAYLAND_DISPLAY)")
                                      : "cannot open the display " + tried;
        std::fprintf(stderr,
                     "%s: %s; the drill needs a desktop session (X11 or Wayland): start it "
                     "from one\n",
                     programName, reason.constData());
        std::_Exit(EXIT_FAILURE);
    }
    passOnHeld();
    previousHandler(QtFatalMsg, context, text);
    std::_Exit(EXIT_FAILURE);
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt gives up on the platform with a fatal message while the application object is made.
    if (type == QtFatalMsg)
        endWithoutPlatform(context, text);
    const std::lock_guard lock(heldLock);
    held.push_back({type, QByteArray(context.file), context.line, QByteArray(context.function),
                    QByteArray(context.category), text});
}

} // namespace

PlatformStart::PlatformStart(const char *programPath)
{
    if (programPath && *programPath) {
        const char *slash = std::strrchr(programPath, '/');
        programName = slash ? slash + 1 : programPath;
    }
    previousHandler = qInstallMessageHandler(holdMessage);
}

PlatformStart::~PlatformStart()
{
    started();
}

void PlatformStart::started()
{
    if (!previousHandler)
        return;
    qInstallMessageHandler(previousHandler);
    passOnHeld();
    previousHandler = nullptr;
}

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
