// The real window under load and hostile input: every answer is judged once, nothing is lost,
// nothing hangs, and the window plays on afterwards.
#include "classicapplication.h"
#include "drillwindow.h"
#include "modalbox.h"
#include "rules.h"
#include "testmain.h"
#include "tform2.h"
#include "typing.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Puts the text on the system clipboard and sends Ctrl+V, so the whole string reaches the widget
// in one edit instead of key by key. It overwrites whatever the clipboard held.
void paste(QWidget *widget, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

// Each test gets its own window from openDrillWindow in init, and cleanup destroys it.
// drill::Score and drill::Ticks are globals read straight from the rules, beside the labels that
// show them.
class HostileTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm2> form;

    // Enter goes to the answer box itself, the key the game judges an answer on; every test checks
    // the score right after it.
    void enter() { QTest::keyClick(form->Edit1, Qt::Key_Return); }

    // The game goes on: the prompt typed exactly scores.
    void verifyStillPlayable()
    {
        // Read at call time rather than assumed to be zero. For example, after the held-down
        // test's -1000, a right answer must give -999.
        const std::int32_t before = drill::Score;
        // The previous answer must have cleared the box and left the keyboard on it; otherwise the
        // typed prompt would be appended or go elsewhere.
        QCOMPARE(form->Edit1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        typeText(form->Edit1, form->Label1->text());
        enter();
        QCOMPARE(drill::Score, before + 1);
        QCOMPARE(form->Label3->text(), QString::number(before + 1));
        QVERIFY(form->Image1->isVisible());
        QVERIFY(!form->Image2->isVisible());
    }

    // Starts a game whose timer cannot end it while the test runs.
    void startHeldGame()
    {
        // A real mouse click on the start button. Stopping the timer straight after keeps the game
        // from reaching its end and opening the modal question mid-test.
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QVERIFY(form->Timer1->isActive());
        form->Timer1->stop();
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

private slots:
    void init()
    {
        form = openDrillWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void heldDownEnterJudgesEveryRepeat_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("through the window") << false;
        QTest::newRow("queued before any is handled") << true;
    }

    // 1000 Enter presses on an empty box must each cost exactly one point, so the score ends at
    // -1000. One variant sends them through the window as the keyboard would. The other posts all
    // of them before any is handled, so they reach the box back to back with no repaint between.
    void heldDownEnterJudgesEveryRepeat()
    {
        QFETCH(bool, queued);
        constexpr int Repeats = 1000;
        startHeldGame();
        QWindow *window = form->windowHandle();
        for (int i = 0; i < Repeats; ++i) {
            // The first press is the real one, the rest are the keyboard's repeats.
            const bool repeat = i > 0;
            if (queued)
                QCoreApplication::postEvent(form->Edit1,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                          Qt::NoModifier, u"\r"_s, repeat));
            else
                qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s,
                                  repeat);
        }
        qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        // Posted presses may still be queued, so this waits up to five seconds. The processEvents
        // and the second comparison then show that no late press was judged twice.
        QTRY_COMPARE_WITH_TIMEOUT(drill::Score, -Repeats, 5000);
        QCoreApplication::processEvents();
        QCOMPARE(drill::Score, -Repeats);
        QCOMPARE(form->Label3->text(), u"-1000"_s);
        QCOMPARE(form->ProgressBar2->value(), 0);
        QVERIFY(form->Image2->isVisible());
        QCOMPARE(form->Edit1->text(), QString());
        // Enter pressed no button: the game was not restarted.
        QCOMPARE(drill::Ticks, 0);
        // The prompt must still be a word from the list after the thousand wrong answers.
        QVERIFY(drill::Words.contains(form->Label1->text()));
        verifyStillPlayable();
    }

    // Each row builds an answer as before + (prompt or nothing) + after, enters it by pasting or
    // typing, and may decompose it. Only rows whose text is exactly the prompt expect a point.
    void hostileAnswersAreJudgedAsTheyStand_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("withPrompt");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<bool>("decomposed");
        QTest::addColumn<bool>("right");

        const QString none;
        // The repeated unit is 9 UTF-16 units: two syllables, an emoji as a surrogate pair, a
        // space, three letters and a combining accent. Building stops at 100008, and truncating to
        // 100000 ends on the first syllable of a fresh unit. The 99998 row ends just before that
        // unit's accent, and the prompt follows.
        QString huge;
        while (huge.size() < 100000)
            huge += u"병장😀 abc\u0301"_s;
        huge.truncate(100000);
        QTest::newRow("100000 characters pasted")
            << huge << false << none << true << false << false;
        QTest::newRow("prompt after 99998 pasted")
            << huge.left(99998) << true << none << true << false << false;

        // Each control character is tried three ways: typed alone, pasted after the prompt, and
        // pasted before it. All of them must be judged wrong.
        const std::pair<const char *, QString> controls[] = {
            {"tab", u"\t"_s},        {"NUL", QString(QChar(0))}, {"bell", u"\a"_s},
            {"escape", u"\x1b"_s},   {"DEL", u"\x7f"_s},         {"U+0085", u"\u0085"_s},
            {"U+2028", u"\u2028"_s},
        };
        for (const auto &[name, control] : controls) {
            QTest::addRow("%s typed", name) << control << false << none << false << false << false;
            QTest::addRow("prompt and %s pasted", name)
                << none << true << control << true << false << false;
            QTest::addRow("%s and prompt pasted", name)
                << control << true << none << true << false << false;
        }

        // Each script is typed alone and after the prompt. A mix of scripts, directions and
        // combining marks must still be compared as plain text.
        const std::pair<const char *, QString> scripts[] = {
            {"emoji", u"😀"_s},
            {"Latin", u"byeongjang"_s},
            {"Cyrillic", u"бёнчжан"_s},
            {"CJK", u"兵長"_s},
            {"Arabic", u"رقيب"_s},
            {"Hebrew", u"סמל"_s},
            {"combining marks", u"a\u0301\u0308"_s},
        };
        for (const auto &[name, text] : scripts) {
            QTest::addRow("%s typed", name) << text << false << none << false << false << false;
            QTest::addRow("prompt and %s typed", name)
                << none << true << text << false << false << false;
        }
        // A combining acute after the prompt can merge visually with its last character, but the
        // string is longer, so it is wrong.
        QTest::newRow("combining mark on the prompt typed")
            << none << true << u"\u0301"_s << false << false << false;
        QTest::newRow("prompt in conjoining jamo typed")
            << none << true << none << false << true << false;
        QTest::newRow("prompt in conjoining jamo pasted")
            << none << true << none << true << true << false;
        QTest::newRow("prompt typed exactly") << none << true << none << false << false << true;
        QTest::newRow("prompt pasted exactly") << none << true << none << true << false << true;
    }

    void hostileAnswersAreJudgedAsTheyStand()
    {
        QFETCH(QString, before);
        QFETCH(bool, withPrompt);
        QFETCH(QString, after);
        QFETCH(bool, pasted);
        QFETCH(bool, decomposed);
        QFETCH(bool, right);
        startHeldGame();
        QString text = before + (withPrompt ? form->Label1->text() : QString()) + after;
        // NFD splits precomposed Hangul syllables into conjoining jamo. The text looks like the
        // prompt but has more units, which the size check confirms, and it must be judged wrong.
        if (decomposed) {
            text = text.normalized(QString::NormalizationForm_D);
            QVERIFY(text.size() > form->Label1->text().size());
        }
        // The size is compared first for a short failure message. QVERIFY, not QCOMPARE, keeps a
        // failure from printing a 100000-character string.
        if (pasted) {
            paste(form->Edit1, text);
            // No length limit and no filtering: the answer arrives whole.
            QCOMPARE(form->Edit1->text().size(), text.size());
            QVERIFY(form->Edit1->text() == text);
        } else {
            typeText(form->Edit1, text);
        }
        enter();
        // One judgment either way: plus or minus one point, shown in the label and in the picture.
        QCOMPARE(drill::Score, right ? 1 : -1);
        QCOMPARE(form->Label3->text(), right ? u"1"_s : u"-1"_s);
        QCOMPARE(form->Image1->isVisible(), right);
        QCOMPARE(form->Image2->isVisible(), !right);
        verifyStillPlayable();
    }

    void keysWhileTheQuestionIsOpenReachOnlyTheBox_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter on the box: Yes") << true;
        QTest::newRow("No clicked") << false;
    }

    // One wrong answer makes the score -1, and a syllable is left in the box before the game ends.
    // While the question is open, keys aimed at the blocked form must change neither the box, the
    // label nor the score, so duringBox must read unchanged.
    void keysWhileTheQuestionIsOpenReachOnlyTheBox()
    {
        QFETCH(bool, yes);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        typeText(form->Edit1, u"x"_s);
        enter();
        typeText(form->Edit1, u"병"_s);
        bool opened = false;
        QString focused;
        QString duringBox;
        // The callback runs while the question is open; it records focus and state, then answers
        // it.
        whenBoxOpens(form.get(), [&](QMessageBox *box) {
            opened = true;
            focused = QApplication::focusWidget()->property("text").toString();
            // Through the window system, as the keyboard delivers them: first to the blocked
            // form, then to the box (Hangul only there: a letter could be a button's shortcut).
            QWindow *blocked = form->windowHandle();
            for (const QString &key : {u"장"_s, u"\r"_s})
                QTest::sendKeyEvent(QTest::Click, blocked, Qt::Key_unknown, key, Qt::NoModifier);
            QTest::keyClick(blocked, Qt::Key_Backspace);
            QTest::keyClick(blocked, Qt::Key_Return);
            QTest::keyClick(blocked, Qt::Key_Tab);
            QTest::sendKeyEvent(QTest::Click, box->windowHandle(), Qt::Key_unknown, u"장"_s,
                                Qt::NoModifier);
            duringBox = form->Edit1->text() + u'|' + form->Label3->text() + u'|' +
                        QString::number(drill::Score);
            if (yes)
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            else
                clickButton(box, u"&No"_s);
        });
        // Accelerated ticks: only the end of the game is under test here.
        while (!opened && drill::Ticks < drill::GameTicks)
            form->Timer1Timer();
        QVERIFY(opened);
        QCOMPARE(focused, u"&Yes"_s);
        QCOMPARE(duringBox, u"병|-1|-1"_s);
        // No modal window may be left once the callback has answered.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(form->Label3->text(), u"-1"_s);
        // Yes restarts the game, so score and ticks are reset and the timer runs again. No leaves
        // the game over: the score, the leftover text and GameTicks are kept, and the timer is
        // off.
        if (yes) {
            QCOMPARE(drill::Score, 0);
            QCOMPARE(drill::Ticks, 0);
            QVERIFY(form->Timer1->isActive());
            form->Timer1->stop();
            // The offscreen platform has no window manager to give the form the keyboard back.
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            verifyStillPlayable();
        } else {
            QCOMPARE(drill::Score, -1);
            QCOMPARE(form->Edit1->text(), u"병"_s);
            QCOMPARE(drill::Ticks, drill::GameTicks);
            QVERIFY(!form->Timer1->isActive());
        }
    }

    // A wrong answer is given, then start is pressed again. The restart must reset score and
    // ticks, and only one game may then tick to its end.
    void startPressedTwiceWithinOneTickPlaysOneGame()
    {
        // Accelerated ticks; the timer is off, so the new period applies at the first start.
        form->Timer1->setInterval(20);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        typeText(form->Edit1, u"x"_s);
        enter();
        QCOMPARE(drill::Score, -1);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(drill::Score, 0);
        QCOMPARE(drill::Ticks, 0);
        QVERIFY(form->Timer1->isActive());
        QCOMPARE(form->ProgressBar2->value(), 0);

        int boxes = 0;
        std::int32_t ticksAtBox = -1;
        // The box blocks in its own event loop, and the 5 ms watcher timer still fires inside it.
        // That lets this answer No to every question and count how many opened.
        const std::function<void()> watch = [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++boxes;
                ticksAtBox = drill::Ticks;
                clickButton(box, u"&No"_s);
            }
        };
        // Lives on the stack, so it stops and disconnects when the test returns.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, watch);
        watcher.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(boxes > 0, 30000);
        // Long enough for a second game's twenty ticks to end with another box.
        QTest::qWait(1000);
        // One box, opened exactly at GameTicks. A second running game would have opened another
        // box within the wait.
        QCOMPARE(boxes, 1);
        QCOMPARE(ticksAtBox, drill::GameTicks);
        QCOMPARE(drill::Ticks, drill::GameTicks);
        QVERIFY(!form->Timer1->isActive());
    }
};

DRILL_TEST_MAIN(ClassicApplication, HostileTest)

#include "tst_hostile.moc"
