#include "inputmethod.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cstdint>

#include <wayland-client.h>

namespace inputmethod {

namespace {

// Qt speaks text-input-v3, the only text-input protocol GNOME's compositor offers, from 6.7 on.
const QVersionNumber TextInputV3Qt(6, 7);
// The text-input globals that Qt's Wayland plugin binds (from 6.7 on).
const QStringList QtTextInputs = {
    QStringLiteral("zwp_text_input_manager_v3"),
    QStringLiteral("zwp_text_input_manager_v2"),
    QStringLiteral("zwp_text_input_manager_v1"),
    QStringLiteral("qt_text_input_method_manager_v1"),
};

bool onWayland()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith(QLatin1String("wayland"));
    // Qt's own default on a Wayland session.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") &&
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void addTextInput(void *data, wl_registry *, std::uint32_t, const char *interface, std::uint32_t)
{
    const QString name = QString::fromLatin1(interface);
    if (name.contains(QLatin1String("text_input")))
        static_cast<QStringList *>(data)->append(name);
}

void ignoreRemoval(void *, wl_registry *, std::uint32_t) {}

// The text-input globals of the compositor Qt is about to connect to.
QStringList compositorTextInputs()
{
    QStringList found;
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return found;
    static const wl_registry_listener listener = {addTextInput, ignoreRemoval};
    if (wl_registry *registry = wl_display_get_registry(display)) {
        wl_registry_add_listener(registry, &listener, &found);
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    return found;
}

bool pluginInstalled(const QString &fileName)
{
    QStringList folders =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString &folder : folders) {
        if (QFileInfo::exists(folder + QLatin1String("/platforminputcontexts/") + fileName))
            return true;
    }
    return false;
}

} // namespace

bool waylandPathServes(const QVersionNumber &qt, const QStringList &textInputs)
{
    if (qt < TextInputV3Qt)
        return false;
    for (const QString &offered : textInputs) {
        if (QtTextInputs.contains(offered))
            return true;
    }
    return false;
}

QString moduleFor(const Situation &situation)
{
    if (!situation.wayland || situation.moduleChosen)
        return {};
    if (waylandPathServes(situation.qt, situation.textInputs))
        return {};
    // fcitx5 can stand in for ibus on the bus too: its own module serves it best.
    if (situation.fcitx5Running && situation.fcitx5Module)
        return QStringLiteral("fcitx5");
    if (situation.ibusRunning && situation.ibusModule)
        return QStringLiteral("ibus");
    return {};
}

void chooseModule()
{
    // Without QT_IM_MODULE Qt on Wayland types through the compositor's text-input protocol,
    // and where it cannot (a Qt before 6.7 under GNOME, which offers text-input-v3 only) it
    // falls back to its compose input, which types Latin letters. A running ibus or fcitx5
    // daemon can still be reached through its own module, as the session would on X11.
    Situation situation;
    situation.wayland = onWayland();
    situation.moduleChosen = !qEnvironmentVariableIsEmpty("QT_IM_MODULE");
    if (!situation.wayland || situation.moduleChosen)
        return;
    situation.qt = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    if (situation.qt >= TextInputV3Qt)
        situation.textInputs = compositorTextInputs();
    if (waylandPathServes(situation.qt, situation.textInputs))
        return;

    situation.ibusModule = pluginInstalled(QStringLiteral("libibusplatforminputcontextplugin.so"));
    situation.fcitx5Module =
        pluginInstalled(QStringLiteral("libfcitx5platforminputcontextplugin.so"));
    const QString probe = QStringLiteral("hangul-drill-input-method");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, probe);
        if (bus.isConnected()) {
            QDBusConnectionInterface *names = bus.interface();
            situation.ibusRunning =
                names->isServiceRegistered(QStringLiteral("org.freedesktop.IBus"));
            situation.fcitx5Running =
                names->isServiceRegistered(QStringLiteral("org.fcitx.Fcitx5"));
        }
    }
    QDBusConnection::disconnectFromBus(probe);

    const QString module = moduleFor(situation);
    if (!module.isEmpty())
        qputenv("QT_IM_MODULE", module.toLatin1());
}

} // namespace inputmethod
