#include "application.h"
#include "modalbox.h"
#include "title.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// A widget whose mouse handler fails, as a faulty event handler would.
class FailingWidget : public QWidget
{
public:
    QString failure = u"Picture is not valid"_s;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        ++presses;
        throw std::runtime_error(failure.toStdString());
    }
};

void clickFirstButton(QMessageBox *box)
{
    box->buttons().first()->click();
}

} // namespace

class ShellTest : public QObject
{
    Q_OBJECT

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
        QCOMPARE(DrillApplication::errorText(failure), shown);
    }

    void failureInAHandlerShowsTheErrorBoxAndTheLoopGoesOn()
    {
        FailingWidget widget;
        widget.resize(50, 50);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        SeenBox seen;
        whenBoxOpens(&widget, seen, clickFirstButton);
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(seen.title, applicationTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(seen.title, u"tst_shell"_s);
        QCOMPARE(seen.text, u"Picture is not valid."_s);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QStringList{u"OK"_s});

        // The program still runs and handles the next event.
        SeenBox again;
        widget.failure = u"Second."_s;
        whenBoxOpens(&widget, again, clickFirstButton);
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(widget.presses, 2);
        QCOMPARE(again.text, u"Second."_s);
    }

    void failureInAQueuedCallShowsTheErrorBox()
    {
        // The picture box hands a failed decode to the event loop this way.
        QObject receiver;
        SeenBox seen;
        whenBoxOpens(&receiver, seen, clickFirstButton);
        QMetaObject::invokeMethod(
            &receiver, [] { throw std::runtime_error("Corrupt JPEG data"); }, Qt::QueuedConnection);
        QTRY_COMPARE(seen.text, u"Corrupt JPEG data."_s);
    }
};

int main(int argc, char *argv[])
{
    DrillApplication app(argc, argv);
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell.moc"
