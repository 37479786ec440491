#include "application.h"
#include "failure.h"
#include "layouthandlers.h"
#include "modalbox.h"
#include "rules.h"
#include "startup.h"
#include "testmain.h"
#include "tform2.h"
#include "title.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The drill window with one of its operations failing, as a faulty one would.
class FailingForm : public TForm2
{
public:
    FailingForm() : TForm2(applicationTitle()) {}

    QString failing; // which operation fails: "setPrompt", "prompt" or "setTimeBar"
    int failures = 0;

    void setPrompt(const QString &text) override
    {
        failIf(u"setPrompt"_s);
        TForm2::setPrompt(text);
    }
    QString prompt() const override
    {
        failIf(u"prompt"_s);
        return TForm2::prompt();
    }
    void setTimeBar(std::int32_t position) override
    {
        failIf(u"setTimeBar"_s);
        TForm2::setTimeBar(position);
    }

private:
    void failIf(const QString &operation) const
    {
        if (failing != operation)
            return;
        ++const_cast<FailingForm *>(this)->failures;
        throw std::runtime_error("The <b>" + operation.toStdString() + "</b> operation failed");
    }
};

void clickFirstButton(QMessageBox *box)
{
    box->buttons().first()->click();
}

// What the error box showed, and whether it showed its text as plain text.
struct SeenFailure
{
    SeenBox box;
    bool plainText = false;
};

void recordFailure(QObject *owner, SeenFailure &seen, std::function<void()> first = {})
{
    whenBoxOpens(owner, seen.box, [&seen, first](QMessageBox *box) {
        seen.plainText = box->textFormat() == Qt::PlainText;
        if (first)
            first();
        clickFirstButton(box);
    });
}

// The title the boxes must carry, told by the test's runner: this program also runs as a copy
// under another name.
QString expectedTitle()
{
    return qEnvironmentVariable("EXPECTED_TITLE", u"tst_shell"_s);
}

void checkErrorBox(const SeenFailure &seen, const QString &text)
{
    QVERIFY(seen.box.opened);
    QCOMPARE(seen.box.title, expectedTitle());
    QCOMPARE(seen.box.text, text);
    QCOMPARE(seen.box.icon, QMessageBox::Critical);
    QCOMPARE(seen.box.buttons, QStringList{u"OK"_s});
    QVERIFY(seen.plainText);
}

// An event that makes its receiver fail, for the application's last resort.
class FailingObject : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Unexpected failure");
        return QObject::event(event);
    }
};

// Counts the failures that unwound through Qt's frames to the event loop, which the handlers
// must never let happen.
class WatchingApplication : public DrillApplication
{
public:
    using DrillApplication::DrillApplication;
    int escaped = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ++escaped;
            showFailure(std::current_exception());
        }
        return true;
    }
};

WatchingApplication *watching()
{
    return static_cast<WatchingApplication *>(QCoreApplication::instance());
}

} // namespace

class ShellTest : public QObject
{
    Q_OBJECT

    // Shows the window with the counters as a new program has them.
    void showFresh(FailingForm &form)
    {
        drill::Score = 0;
        drill::Ticks = 0;
        watching()->escaped = 0;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Ticks come quickly, but not so quickly that a second one beats the test to the box.
        form.Timer1->setInterval(300);
    }

    // Makes `operation` fail, runs `trigger` and checks that the failure reached the user once,
    // in the error box, and went no further.
    void failOnce(FailingForm &form, const QString &operation, const std::function<void()> &trigger)
    {
        SeenFailure seen;
        recordFailure(&form, seen, [&form] { form.Timer1->stop(); });
        form.failing = operation;
        trigger();
        QTRY_VERIFY_WITH_TIMEOUT(seen.box.opened, 10000);
        checkErrorBox(seen, u"The <b>%1</b> operation failed."_s.arg(operation));
        QCOMPARE(form.failures, 1);
        QCOMPARE(watching()->escaped, 0);
        form.failing.clear();
    }

private slots:
    void titleComesFromTheExecutableName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed program") << u"/usr/bin/hangul-drill"_s << u"hangul-drill"_s;
        QTest::newRow("no folder, no dot") << u"drill"_s << u"drill"_s;
        QTest::newRow("capitals with two dots") << u"/opt/x/HANGUL.DRILL.BIN"_s << u"Hangul"_s;
        QTest::newRow("first character kept as it is") << u"/a/b/hANGUL"_s << u"hangul"_s;
        QTest::newRow("dotted folder is dropped") << u"/home/me/v1.2/Drill"_s << u"Drill"_s;
        QTest::newRow("Hangul name") << u"/tmp/한글연습.bin"_s << u"한글연습"_s;
        QTest::newRow("name starting with a dot") << u"/tmp/.hidden"_s << QString();
    }

    void titleComesFromTheExecutableName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(applicationTitle(path), title);
    }

    void errorTextEndsWithAFullStop_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << u"Bad picture"_s << u"Bad picture."_s;
        QTest::newRow("full stop") << u"Bad picture."_s << u"Bad picture."_s;
        QTest::newRow("closing bracket") << u"Bad (picture)"_s << u"Bad (picture)"_s;
        QTest::newRow("digit sorts after full stop") << u"Error 42"_s << u"Error 42."_s;
        QTest::newRow("comma sorts before") << u"Bad,"_s << u"Bad,"_s;
        QTest::newRow("Hangul") << u"그림 오류"_s << u"그림 오류."_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void errorTextEndsWithAFullStop()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QCOMPARE(failureBoxText(failure), shown);
    }

    void failureOnAClickShowsTheErrorBoxAndSkipsTheRestOfTheHandler()
    {
        FailingForm form;
        const auto click = [&form] { QTest::mouseClick(form.Button1, Qt::LeftButton); };
        showFresh(form);
        failOnce(form, u"setPrompt"_s, click);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(drill::Ticks, 0);
        // The game did not start.
        QVERIFY(!form.Timer1->isActive());

        // The program goes on, and the next click is handled in full.
        click();
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(form.failures, 1);
    }

    void failureOnEnterShowsTheErrorBoxAndSkipsTheRestOfTheHandler()
    {
        FailingForm form;
        const auto enter = [&form] { QTest::keyClick(form.Edit1, Qt::Key_Return); };
        showFresh(form);
        failOnce(form, u"prompt"_s, enter);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(drill::Ticks, 0);
        // The answer was not judged.
        QCOMPARE(drill::Score, 0);
        QCOMPARE(form.Label3->text(), u"Label3"_s);

        enter();
        QCOMPARE(drill::Score, -1);
        QCOMPARE(form.failures, 1);
    }

    void failureOnATickShowsTheErrorBoxAndSkipsTheRestOfTheHandler()
    {
        FailingForm form;
        const auto tick = [&form] { form.Timer1->start(); };
        showFresh(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(form.Timer1->isActive());
        failOnce(form, u"setTimeBar"_s, tick);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(drill::Ticks, 1);
        // The time bar did not move.
        QCOMPARE(form.ProgressBar1->value(), 0);

        tick();
        QTRY_VERIFY_WITH_TIMEOUT(form.ProgressBar1->value() > 0, 10000);
        QCOMPARE(form.failures, 1);
    }

    void failureWhileTheWindowIsBuiltShowsTheBoxAndEndsTheProgram()
    {
        auto *app = qobject_cast<DrillApplication *>(QCoreApplication::instance());
        // Without the pictures the window cannot be built.
        Q_CLEANUP_RESOURCE(pictures);
        SeenFailure seen;
        QObject owner;
        recordFailure(&owner, seen);
        watching()->escaped = 0;
        const int status = runDrill(*app);
        Q_INIT_RESOURCE(pictures);
        QCOMPARE(watching()->escaped, 0);
        QCOMPARE(status, EXIT_FAILURE);
        QVERIFY(seen.box.opened);
        QVERIFY2(seen.box.text.startsWith(u"Cannot open picture :/pictures/picture1.jpg"_s),
                 qPrintable(seen.box.text));
        QCOMPARE(seen.box.icon, QMessageBox::Critical);
        QCOMPARE(seen.box.title, expectedTitle());
        QCOMPARE(Form2, nullptr);
    }

    void handlerNamedInTheLayoutMustExist()
    {
        TForm2 form(u"tst_shell"_s);
        QCOMPARE(layoutHandler(form, u"Timer1Timer"_s).name(), QByteArray("Timer1Timer"));
        try {
            bindLayoutHandler(*form.Timer1, "timeout()", form, u"Timer1Tmer"_s);
            QFAIL("a misspelt handler was bound");
        } catch (const std::runtime_error &failure) {
            QVERIFY2(QString::fromUtf8(failure.what()).contains(u"\"Timer1Tmer\""_s),
                     failure.what());
        }
    }

    void failureReachingTheEventLoopShowsTheErrorBox()
    {
        // The last resort, for a failure outside the handlers.
        FailingObject receiver;
        SeenFailure seen;
        recordFailure(&receiver, seen);
        QEvent event(QEvent::User);
        QVERIFY(watching()->DrillApplication::notify(&receiver, &event));
        checkErrorBox(seen, u"Unexpected failure."_s);
    }
};

DRILL_TEST_MAIN(WatchingApplication, ShellTest)

#include "tst_shell.moc"
