#include "inputmethod.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cstdint>
#include <dlfcn.h>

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

// libwayland-client, opened only here and only on Wayland, so the program does not depend on
// it elsewhere. Its ABI is stable; these are the few calls a registry listing needs.
struct WaylandClient
{
    using Connect = void *(*)(const char *);
    using Disconnect = void (*)(void *);
    using Roundtrip = int (*)(void *);
    using MarshalConstructor = void *(*)(void *, std::uint32_t, const void *, ...);
    using AddListener = int (*)(void *, void (**)(), void *);
    using Destroy = void (*)(void *);

    void *library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    Connect connect = symbol<Connect>("wl_display_connect");
    Disconnect disconnect = symbol<Disconnect>("wl_display_disconnect");
    Roundtrip roundtrip = symbol<Roundtrip>("wl_display_roundtrip");
    MarshalConstructor marshalConstructor =
        symbol<MarshalConstructor>("wl_proxy_marshal_constructor");
    AddListener addListener = symbol<AddListener>("wl_proxy_add_listener");
    Destroy destroy = symbol<Destroy>("wl_proxy_destroy");
    const void *registryInterface = symbol<const void *>("wl_registry_interface");

    ~WaylandClient()
    {
        if (library)
            dlclose(library);
    }

    bool usable() const
    {
        return connect && disconnect && roundtrip && marshalConstructor && addListener && destroy &&
               registryInterface;
    }

    template <typename T> T symbol(const char *name) const
    {
        return library ? reinterpret_cast<T>(dlsym(library, name)) : nullptr;
    }
};

struct RegistryListener
{
    void (*global)(void *data, void *registry, std::uint32_t name, const char *interface,
                   std::uint32_t version);
    void (*globalRemove)(void *data, void *registry, std::uint32_t name);
};

void addTextInput(void *data, void *, std::uint32_t, const char *interface, std::uint32_t)
{
    const QString name = QString::fromLatin1(interface);
    if (name.contains(QLatin1String("text_input")))
        static_cast<QStringList *>(data)->append(name);
}

void ignoreRemoval(void *, void *, std::uint32_t) {}

// The text-input globals of the compositor Qt is about to connect to.
QStringList compositorTextInputs()
{
    QStringList found;
    WaylandClient wayland;
    if (!wayland.usable())
        return found;
    void *display = wayland.connect(nullptr);
    if (!display)
        return found;
    constexpr std::uint32_t GetRegistry = 1; // wl_display.get_registry
    void *registry =
        wayland.marshalConstructor(display, GetRegistry, wayland.registryInterface, nullptr);
    static const RegistryListener listener = {addTextInput, ignoreRemoval};
    if (registry) {
        wayland.addListener(
            registry, reinterpret_cast<void (**)()>(const_cast<RegistryListener *>(&listener)),
            &found);
        wayland.roundtrip(display);
        wayland.destroy(registry);
    }
    wayland.disconnect(display);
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
