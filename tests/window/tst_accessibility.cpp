/*
 * Tests what a screen reader gets from the drill window. accessibility::spokenFeedback builds the
 * text that is spoken. A hidden notification child of the window is shown anew with each word. The
 * time and score bars carry accessible names and values. Each slot gets a new TForm2 from init,
 * shown and active, and cleanup destroys it, so every lookup of the notification finds the current
 * window's. answer() types into Edit1, presses Return and then processes events, so the
 * notification is updated before announced() reads it; ShowCounter is attached only once the first
 * word exists.
 */
#include "accessibility.h"
#include "classicapplication.h"
#include "drillprogressbar.h"
#include "rules.h"
#include "testmain.h"
#include "tform2.h"
#include "typing.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts how often a widget is shown: each time, Qt tells screen readers it appeared.
class ShowCounter : public QObject
{
public:
    // Incremented by eventFilter on each Show event of the watched object; countShows sets it back
    // to zero.
    int shown = 0;

protected:
    // Returns false so the Show event still reaches the notification: the filter only counts and
    // never swallows anything.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm2> form;
    // One counter serves every slot: countShows installs it on each new window's notification and
    // zeroes it, and the filter leaves with the notification when cleanup destroys the window.
    ShowCounter shows;

    // Looked up by type on every call instead of being kept, so it is null before the first word
    // creates the notification and it follows the new window after each init.
    accessibility::Announcement *announcement() const
    {
        return form->findChild<accessibility::Announcement *>();
    }

    // What a screen reader would read from the notification now.
    QString announced() const
    {
        accessibility::Announcement *shown = announcement();
        // Absent or hidden counts as nothing announced: the empty string, never a word left over
        // from before.
        if (!shown || !shown->isVisible())
            return {};
        // The Name text of the notification's accessible interface is what the tests take as
        // spoken.
        return QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name);
    }

    // The notification is created with the first word; count its showings from then on.
    void countShows()
    {
        QVERIFY(announcement());
        announcement()->installEventFilter(&shows);
        // Zeroed after installing, so only showings caused by later calls are counted.
        shows.shown = 0;
    }

    void answer(const QString &text)
    {
        typeText(form->Edit1, text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        // Lets the queued update of the notification run before the test reads it.
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        // init waits until the window is active, so key clicks reach the focused widget.
        form = std::make_unique<TForm2>(u"hangul-drill"_s);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void spokenFeedbackSaysTheResultThenTheWord_data()
    {
        QTest::addColumn<bool>("judged");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("spoken");
        // An unjudged row speaks only the word and ignores the score. Judged rows put the result
        // phrase and the score first, then a period and the word. With no word, the period is left
        // out too, as the last row shows.
        QTest::newRow("a game starts") << false << false << u"Label3"_s << u"병장"_s << u"병장"_s;
        QTest::newRow("right answer")
            << true << true << u"3"_s << u"상병"_s << u"맞았습니다, 점수 3. 상병"_s;
        QTest::newRow("wrong answer below zero")
            << true << false << u"-1"_s << u"참모장"_s << u"틀렸습니다, 점수 -1. 참모장"_s;
        QTest::newRow("no word") << true << false << u"0"_s << QString() << u"틀렸습니다, 점수 0"_s;
    }

    void spokenFeedbackSaysTheResultThenTheWord()
    {
        QFETCH(bool, judged);
        QFETCH(bool, right);
        QFETCH(QString, score);
        QFETCH(QString, word);
        QFETCH(QString, spoken);
        QCOMPARE(accessibility::spokenFeedback(judged, right, score, word), spoken);
    }

    void aStartedGameAnnouncesItsFirstWordWhileTheAnswerBoxHasTheFocus()
    {
        // Space on the start button begins a game; the focus must be on Edit1 at once and still
        // there once the notification is shown, so announcing takes no focus.
        QTest::keyClick(form->Button1, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QCoreApplication::processEvents();
        QCOMPARE(announced(), form->Label1->text());
        // The announced word is the prompt itself and one of drill::Words.
        QVERIFY(drill::Words.contains(announced()));
        QCOMPARE(QAccessible::queryAccessibleInterface(announcement())->role(),
                 QAccessible::Notification);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    void eachAnswerAnnouncesItsResultScoreAndTheNewWord()
    {
        QTest::keyClick(form->Button1, Qt::Key_Space);
        QCoreApplication::processEvents();
        // Typing the prompt back is right: the score goes from 0 to 1, and the new prompt follows
        // the result in the announcement.
        answer(form->Label1->text());
        QCOMPARE(announced(), u"맞았습니다, 점수 1. "_s + form->Label1->text());
        // Counting starts after the first answer, so the two answers below give the count of 2.
        countShows();
        answer(u"틀림"_s);
        QCOMPARE(announced(), u"틀렸습니다, 점수 0. "_s + form->Label1->text());
        // An empty answer is judged wrong as well, taking the score from 0 to -1.
        answer(QString());
        QCOMPARE(announced(), u"틀렸습니다, 점수 -1. "_s + form->Label1->text());
        // Each answer shows the notification anew.
        QCOMPARE(shows.shown, 2);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    void theSameWordTwiceIsAnnouncedTwice()
    {
        // Set directly, with no game running; the same text set a second time must show the
        // notification again, or a repeated word would not be read out.
        form->setPrompt(u"소장"_s);
        QCoreApplication::processEvents();
        countShows();
        form->setPrompt(u"소장"_s);
        QCoreApplication::processEvents();
        QCOMPARE(announced(), u"소장"_s);
        QCOMPARE(shows.shown, 1);
    }

    void theAnnouncementChangesNothingOnScreen()
    {
        // Grabbed before the game starts, to prove below that starting it changed the picture.
        const QImage before = form->grab().toImage();
        QTest::keyClick(form->Button1, Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(announcement()->isVisible());
        const QImage shown = form->grab().toImage();
        announcement()->hide();
        // With the notification hidden the grab is the same, so the notification paints nothing of
        // its own.
        QCOMPARE(form->grab().toImage(), shown);
        QVERIFY(before != shown); // the word and the time bar did change
        // Zero size and no focus policy keep it off the screen and out of the Tab chain.
        QCOMPARE(announcement()->size(), QSize(0, 0));
        QCOMPARE(announcement()->focusPolicy(), Qt::NoFocus);
        // Tab still moves between the start button and the answer box only.
        QTest::keyClick(form->Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        QTest::keyClick(form->Button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    void theTimeBarTellsTheTimeInSeconds_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("drawn");
        // The accessible value follows the seconds up to the end of the game, while the drawn
        // bar's range stops at 10: 12 seconds reads "12" in the value but draws 10.
        QTest::newRow("start") << 0 << 0;
        QTest::newRow("a third in") << 7 << 7;
        QTest::newRow("the bar is full") << 10 << 10;
        QTest::newRow("past the full bar") << 12 << 10;
        QTest::newRow("the end") << 20 << 10;
    }

    void theTimeBarTellsTheTimeInSeconds()
    {
        QFETCH(int, seconds);
        QFETCH(int, drawn);
        // One call sets both the drawn position and the spoken seconds.
        form->setTimeBar(seconds);
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form->ProgressBar1);
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QCOMPARE(bar->text(QAccessible::Name), u"시간"_s);
        QCOMPARE(bar->text(QAccessible::Value), u"%1초 / 20초"_s.arg(seconds));
        QAccessibleValueInterface *value = bar->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), seconds);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), drill::GameTicks);
        QCOMPARE(form->ProgressBar1->value(), drawn);
    }

    void barDescribedBeforeTheWindowMarksItTellsTheTimeAfterwards()
    {
        // As a screen reader that listens while the layout is built has it described.
        DrillProgressBar bar;
        bar.setRange(0, 10);
        QVERIFY(QAccessible::queryAccessibleInterface(&bar));
        // The drawing range stays 0 to 10, while markTimeBar gives the accessible maximum of
        // drill::GameTicks.
        accessibility::markTimeBar(&bar, drill::GameTicks);
        accessibility::setElapsedSeconds(&bar, 12);
        QAccessibleInterface *described = QAccessible::queryAccessibleInterface(&bar);
        QCOMPARE(described->text(QAccessible::Value), u"12초 / 20초"_s);
        QCOMPARE(described->valueInterface()->currentValue().toInt(), 12);
    }

    void theScoreBarKeepsItsOwnValue()
    {
        // Unlike the time bar, the score bar has no separate spoken value: 14 is held at 10, both
        // as its value and as its maximum.
        form->setScoreBar(14);
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form->ProgressBar2);
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), 10);
        QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 10);
    }
};

// ClassicApplication is the application object for this suite; there are no steps before the
// tests.
DRILL_TEST_MAIN(ClassicApplication, AccessibilityTest)

#include "tst_accessibility.moc"
