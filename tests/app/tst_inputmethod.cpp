/*
 * Checks the choice of the input method module that the program would put in QT_IM_MODULE. A table
 * starts from a Wayland session with QT_IM_MODULE unset and both modules installed, varies the Qt
 * version, the text-input protocols the compositor lists and the daemons running, and compares the
 * module moduleFor returns, empty meaning none. Two more tests run chooseModule against the real
 * environment.
 */
#include "inputmethod.h"
#include "testmain.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using inputmethod::Situation;

namespace {

// Protocol lists as each compositor is taken to advertise them: GNOME only v3, KDE v1 to v3,
// weston only v1.
const QStringList Gnome = {u"zwp_text_input_manager_v3"_s};
const QStringList Kde = {u"zwp_text_input_manager_v1"_s, u"zwp_text_input_manager_v2"_s,
                         u"zwp_text_input_manager_v3"_s};
const QStringList Weston = {u"zwp_text_input_manager_v1"_s};

// A Wayland session with QT_IM_MODULE unset, both modules installed and no daemon running.
Situation wayland(int major, int minor, const QStringList &textInputs)
{
    Situation situation;
    situation.wayland = true;
    situation.qt = QVersionNumber(major, minor, 2);
    situation.textInputs = textInputs;
    situation.ibusModule = true;
    situation.fcitx5Module = true;
    return situation;
}

Situation withIbus(Situation situation)
{
    situation.ibusRunning = true;
    return situation;
}

} // namespace

Q_DECLARE_METATYPE(Situation)

class InputMethodTest : public QObject
{
    Q_OBJECT

private slots:
    void theModuleIsChosenOnlyWhereQtsWaylandPathCannotServe_data()
    {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QString>("module");

        // Only wayland is cleared, so ibus is running with its module installed, and still no
        // module is expected.
        Situation x11 = withIbus(wayland(6, 4, {}));
        x11.wayland = false;
        QTest::newRow("X11 keeps the session's choice") << x11 << QString();
        Situation chosen = withIbus(wayland(6, 4, Gnome));
        chosen.moduleChosen = true;
        QTest::newRow("QT_IM_MODULE set stays") << chosen << QString();

        QTest::newRow("Qt 6.4 under GNOME with ibus")
            << withIbus(wayland(6, 4, Gnome)) << u"ibus"_s;
        QTest::newRow("Qt 6.4 under KDE with ibus") << withIbus(wayland(6, 4, Kde)) << u"ibus"_s;
        QTest::newRow("Qt 6.4 under weston with ibus")
            << withIbus(wayland(6, 4, Weston)) << u"ibus"_s;
        // With GNOME's v3 alone, 6.6 expects ibus and 6.7 none, so the version that speaks v3
        // begins at 6.7.
        QTest::newRow("Qt 6.6 lacks text-input-v3") << withIbus(wayland(6, 6, Gnome)) << u"ibus"_s;
        QTest::newRow("Qt 6.7 speaks text-input-v3") << withIbus(wayland(6, 7, Gnome)) << QString();
        QTest::newRow("Qt 6.8 under GNOME") << withIbus(wayland(6, 8, Gnome)) << QString();
        QTest::newRow("Qt 6.8 under weston") << withIbus(wayland(6, 8, Weston)) << QString();
        // At 6.8 ibus returns only where the list is empty or holds v4 alone; weston's v1 is
        // enough.
        QTest::newRow("Qt 6.8, compositor without text input")
            << withIbus(wayland(6, 8, {})) << u"ibus"_s;
        QTest::newRow("Qt 6.8, only a protocol it does not speak")
            << withIbus(wayland(6, 8, {u"zwp_text_input_manager_v4"_s})) << u"ibus"_s;

        // A daemon alone or a module alone does not suffice: each of these rows expects none.
        QTest::newRow("no daemon running") << wayland(6, 4, Gnome) << QString();
        Situation noPlugin = withIbus(wayland(6, 4, Gnome));
        noPlugin.ibusModule = false;
        QTest::newRow("ibus running, its module missing") << noPlugin << QString();

        // fcitx5 is chosen over a running ibus; only when its module is missing does the ibus name
        // decide.
        Situation fcitx5 = wayland(6, 4, Gnome);
        fcitx5.fcitx5Running = true;
        QTest::newRow("fcitx5 running") << fcitx5 << u"fcitx5"_s;
        // fcitx5 can also answer for ibus on the bus.
        QTest::newRow("fcitx5 standing in for ibus") << withIbus(fcitx5) << u"fcitx5"_s;
        Situation fcitx5NoPlugin = withIbus(fcitx5);
        fcitx5NoPlugin.fcitx5Module = false;
        QTest::newRow("fcitx5 without its module, ibus name on the bus")
            << fcitx5NoPlugin << u"ibus"_s;
        // fcitx5 running without ibus, moved to Qt 6.8 under GNOME, expects none, as the ibus rows
        // do there.
        Situation fcitx5Served = fcitx5;
        fcitx5Served.qt = QVersionNumber(6, 8, 2);
        QTest::newRow("fcitx5 under GNOME with Qt 6.8") << fcitx5Served << QString();
    }

    void theModuleIsChosenOnlyWhereQtsWaylandPathCannotServe()
    {
        QFETCH(Situation, situation);
        QFETCH(QString, module);
        QCOMPARE(inputmethod::moduleFor(situation), module);
    }

    void theUsersModuleIsNeverReplaced()
    {
        // Each test sets the platform and QT_IM_MODULE itself, since the environment carries over
        // between tests.
        qputenv("QT_QPA_PLATFORM", "wayland");
        qputenv("QT_IM_MODULE", "xim");
        inputmethod::chooseModule();
        QCOMPARE(qgetenv("QT_IM_MODULE"), "xim");
    }

    void nothingIsSetOnX11()
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("QT_IM_MODULE");
        inputmethod::chooseModule();
        QVERIFY(!qEnvironmentVariableIsSet("QT_IM_MODULE"));
    }
};

DRILL_TEST_MAIN(QCoreApplication, InputMethodTest)

#include "tst_inputmethod.moc"
