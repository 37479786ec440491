/*
 * Drives the drill window from openDrillWindow through the keyboard, the mouse, input-method
 * events and direct calls. It checks the window's layout, fonts, focus order, judging of answers,
 * timer, end-of-game boxes, scrolling, scaling and accessible names. Each slot gets a new active
 * window from init, destroyed by cleanup, and reads the game's state from drill::Score and
 * drill::Ticks. Because a modal box blocks in its own event loop, boxes are met through
 * whenBoxOpens, polling from a timer owned by the window. finishGame calls Timer1Timer directly
 * until the box opens, so a game ends without its real seconds. main ends the run with status 77
 * when DESKTOP_SANS names a font that does not take Tahoma's place.
 */
#include "classicapplication.h"
#include "drilledit.h"
#include "drillwindow.h"
#include "modalbox.h"
#include "rules.h"
#include "testmain.h"
#include "tform2.h"
#include "typing.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The title expected on the box that a score above ten brings.
const QString Title = u"hangul-drill"_s;

// How a test answers a box: a press of one of its buttons or keys, or closing it.
using BoxAnswer = std::function<void(QMessageBox *)>;

// Rounding of glyph advances may leave a label one pixel wider than its text's advance.
bool fitsText(QLabel *label, const QString &text)
{
    // Passes with the label's width within one pixel of the text's advance, either way.
    return qAbs(label->width() - label->fontMetrics().horizontalAdvance(text)) <= 1;
}

void pressKey(Qt::Key key)
{
    // Sends the key to whichever widget has the focus, so a test follows the focus as a user's key
    // press would.
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Whether the whole of a component is in view in the window's scrolled area.
bool inView(QScrollArea *scroll, QWidget *component)
{
    // The component's origin is mapped into viewport coordinates; a component clipped on any side
    // counts as out of view.
    const QRect shown(component->mapTo(scroll->viewport(), QPoint()), component->size());
    return scroll->viewport()->rect().contains(shown);
}

bool highlightIn(const QImage &image, int x)
{
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // Reads only the middle row, well clear of the 2-pixel border, one column at a time.
    return image.pixelColor(x, image.height() / 2) == highlight;
}

} // namespace

// Registers the std::function type so it can be a QTest data column in questionAnswers.
Q_DECLARE_METATYPE(BoxAnswer)

class WindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm2> form;

    void answer(const QString &typed)
    {
        typeText(form->Edit1, typed);
        // Return in the answer box submits the answer for judging.
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    }

    // Plays out the rest of the game at once, answering the box that ends it with `close`.
    void finishGame(SeenBox &seen, std::function<void(QMessageBox *)> close)
    {
        // Registered before ticking: the box opens inside a Timer1Timer call, and only the polling
        // timer, run by the box's own loop, can record and close it.
        whenBoxOpens(form.get(), seen, close);
        // Also stops at drill::GameTicks, so a game whose box never opens cannot loop for ever.
        while (!seen.opened && drill::Ticks < drill::GameTicks)
            form->Timer1Timer();
    }

private slots:
    void init()
    {
        form = openDrillWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void startUpShowsTheDesignedState()
    {
        QCOMPARE(form->windowTitle(), u"Form2"_s);
        QCOMPARE(form->size(), QSize(419, 266));
        // 8 points: 11 pixels at 96 dots per inch, 13 pixels of text height.
        QCOMPARE(form->font().pointSize(), 8);
        QCOMPARE(QFontInfo(form->font()).pixelSize(), 11);
        QCOMPARE(form->Edit1->fontMetrics().height(), 13);
        // The button face colour of the system, on the window and behind the labels.
        const QColor buttonFace = form->palette().color(QPalette::Button);
        QCOMPARE(form->palette().color(QPalette::Window), buttonFace);
        // This point of the window lies below every component, so it shows the window's own
        // colour.
        QCOMPARE(form->grab().toImage().pixelColor(200, 250), buttonFace);
        QCOMPARE(form->Label1->grab().toImage().pixelColor(0, 0), buttonFace);
        QCOMPARE(form->Label1->text(), u"Label1"_s);
        QCOMPARE(form->Label2->text(), u"점수"_s);
        QCOMPARE(form->Label3->text(), u"Label3"_s);
        QCOMPARE(form->Button1->text(), u"시작"_s);
        QCOMPARE(form->Edit1->text(), QString());
        QCOMPARE(form->ProgressBar1->value(), 0);
        QCOMPARE(form->ProgressBar2->value(), 0);
        QVERIFY(!form->Image1->isVisible());
        QVERIFY(!form->Image2->isVisible());
        QVERIFY(!form->Timer1->isActive());
        QCOMPARE(form->Timer1->interval(), 1000);
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        // The word list holds exactly drill::WordCount entries.
        QCOMPARE(drill::Words.size(), drill::WordCount);
        // The answer box sets no length limit of its own.
        QVERIFY(form->Edit1->maxLength() >= std::numeric_limits<int>::max());
    }

    void windowFontIsTahomaOrAStandInWithItsLineHeight()
    {
        const QFontInfo used(form->font());
        // Tahoma where it is installed; else a stand-in, which is then the window font itself.
        const bool tahomaInstalled = QFontDatabase::families().contains(u"Tahoma"_s);
        // With Tahoma installed the family asked for must be Tahoma; without it, the family asked
        // for must be the one the font resolves to.
        QCOMPARE(form->font().family(), tahomaInstalled ? u"Tahoma"_s : used.family());
        QVERIFY2(
            QStringList({u"Tahoma"_s, u"DejaVu Sans"_s, u"NanumGothic"_s}).contains(used.family()),
            qPrintable(used.family()));
        QCOMPARE(used.pixelSize(), 11);
        // Every component of the client area keeps the 13-pixel line height, not only the labels.
        for (QWidget *component : form->ClientArea->findChildren<QWidget *>())
            QCOMPARE(component->fontMetrics().height(), 13);
        // On a desktop whose sans font stands in for Tahoma with a taller line.
        if (!qEnvironmentVariableIsEmpty("DESKTOP_SANS")) {
            QFont substitute(u"Tahoma"_s);
            substitute.setPixelSize(11);
            // Asked for at 11 pixels, the font taking Tahoma's place is taller than 13, yet every
            // component above measured 13.
            QVERIFY(QFontMetrics(substitute).height() > 13);
        }
    }

    void hangulComesFromAFontThatHasIt()
    {
        // The window font may have no Hangul; the platform's fallback supplies a font with it.
        QTextLayout layout(u"점수 병장"_s, form->Label2->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Every syllable is drawn, none as an empty box.
        for (QChar syllable : u"점수병장"_s)
            QVERIFY(std::any_of(runs.begin(), runs.end(), [syllable](const QGlyphRun &run) {
                // A syllable passes when the raw font of any run supports it.
                return run.rawFont().supportsCharacter(syllable);
            }));
    }

    void componentsSitWhereTheyAreDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Image1") << u"Image1"_s << QRect(272, 112, 121, 105);
        QTest::newRow("Image2") << u"Image2"_s << QRect(272, 120, 105, 105);
        QTest::newRow("Button1") << u"Button1"_s << QRect(296, 48, 75, 25);
        QTest::newRow("Edit1") << u"Edit1"_s << QRect(104, 136, 121, 21);
        QTest::newRow("ProgressBar1") << u"ProgressBar1"_s << QRect(8, 8, 257, 17);
        QTest::newRow("ProgressBar2") << u"ProgressBar2"_s << QRect(8, 32, 257, 17);
        // Auto-size labels: designed corner and one line's height; the width is their text's.
        QTest::newRow("Label1") << u"Label1"_s << QRect(64, 56, -1, 13);
        QTest::newRow("Label2") << u"Label2"_s << QRect(296, 16, -1, 13);
        QTest::newRow("Label3") << u"Label3"_s << QRect(336, 16, -1, 13);
    }

    void componentsSitWhereTheyAreDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        auto *component = form->findChild<QWidget *>(name);
        QVERIFY(component);
        // A negative width chooses the label branch: position, height and width against the text.
        if (geometry.width() < 0) {
            auto *label = qobject_cast<QLabel *>(component);
            QCOMPARE(label->pos(), geometry.topLeft());
            QCOMPARE(label->height(), geometry.height());
            QVERIFY(fitsText(label, label->text()));
            // The label fills its own background, which startUpShowsTheDesignedState sees as the
            // button face colour behind it.
            QVERIFY(label->autoFillBackground());
        } else {
            QCOMPARE(component->geometry(), geometry);
        }
    }

    void buttonEditAndBarsLieAboveLabelsAndPictures()
    {
        // Among sibling widgets, the order of children() is the stacking order: a later child is
        // drawn above an earlier one.
        const QObjectList stack = form->ClientArea->children();
        const auto below = {form->Label1, form->Label2, form->Label3};
        const QList<QWidget *> above{form->Button1, form->Edit1, form->ProgressBar1,
                                     form->ProgressBar2};
        for (QWidget *upper : above) {
            for (QLabel *lower : below)
                QVERIFY(stack.indexOf(upper) > stack.indexOf(lower));
            QVERIFY(stack.indexOf(upper) > stack.indexOf(form->Image1));
            QVERIFY(stack.indexOf(upper) > stack.indexOf(form->Image2));
        }
    }

    void tabMovesBetweenStartButtonAndAnswerBoxOnly()
    {
        // Tab and Backtab cycle over these two widgets only, in both directions.
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        pressKey(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    void answerBoxSelectsAllWhenEnteredByKeyboard()
    {
        form->Edit1->setText(u"병장"_s);
        // Tabbing from the start button into the answer box selects the text already in it.
        pressKey(Qt::Key_Tab);
        QCOMPARE(form->Edit1->selectedText(), u"병장"_s);
    }

    void enterOrSpaceOnTheStartButtonStartsAGame_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void enterOrSpaceOnTheStartButtonStartsAGame()
    {
        QFETCH(int, key);
        // autoDefault lets Enter on the focused button click it.
        QVERIFY(form->Button1->autoDefault());
        QTest::keyClick(form->Button1, Qt::Key(key));
        QVERIFY(form->Timer1->isActive());
        QVERIFY(drill::Words.contains(form->Label1->text()));
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    void answersTypedWithTheKeyboardAreJudged()
    {
        // A mouse click starts the game as the keys do; the three answers then go right, wrong and
        // empty.
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QVERIFY(form->Timer1->isActive());

        answer(form->Label1->text());
        QCOMPARE(form->Label3->text(), u"1"_s);
        QCOMPARE(form->ProgressBar2->value(), 1);
        QVERIFY(form->Image1->isVisible());
        QVERIFY(!form->Image2->isVisible());
        QCOMPARE(form->Edit1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QVERIFY(drill::Words.contains(form->Label1->text()));

        // A wrong answer takes the score from 1 to 0 and swaps the pictures.
        answer(u"틀린답"_s);
        QCOMPARE(form->Label3->text(), u"0"_s);
        QVERIFY(!form->Image1->isVisible());
        QVERIFY(form->Image2->isVisible());

        // An empty answer is wrong too: the score goes to -1, and the score bar shows 0 because a
        // negative position draws as 0.
        answer(QString());
        QCOMPARE(form->Label3->text(), u"-1"_s);
        QCOMPARE(form->ProgressBar2->value(), 0);
        QCOMPARE(form->Edit1->text(), QString());
        // Enter inserted nothing and pressed no button.
        QCOMPARE(drill::Ticks, 0);
        // The timer keeps running after the answers: judging does not stop the game.
        QVERIFY(form->Timer1->isActive());
    }

    void enterWithModifiers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("judged");
        // Shift+Enter and keypad Enter submit the answer; Ctrl+Enter and Alt+Enter do not.
        // Unjudged, the score caption stays the designed "Label3" and the typed text stays in the
        // box.
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Ctrl+Enter types a line feed")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
    }

    void enterWithModifiers()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, judged);
        form->Button1Click();
        typeText(form->Edit1, u"틀림"_s);
        QTest::keyClick(form->Edit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->Label3->text(), judged ? u"-1"_s : u"Label3"_s);
        QCOMPARE(form->Edit1->text(), judged ? QString() : u"틀림"_s);
    }

    void keyChangedByAHandlerIsWhatTheBoxTypes_data()
    {
        QTest::addColumn<QChar>("offered");
        QTest::addColumn<QChar>("changedTo");
        QTest::addColumn<QString>("shown");
        // Rows: the handler swaps the offered key for another, a null QChar makes the key type
        // nothing, and a handler whose key never comes leaves the text as typed.
        QTest::newRow("a letter changed") << QChar(u'a') << QChar(u'o') << u"bog"_s;
        QTest::newRow("a letter changed to Hangul") << QChar(u'g') << QChar(u'병') << u"ba병"_s;
        QTest::newRow("a NUL types nothing") << QChar(u'a') << QChar() << u"bg"_s;
        QTest::newRow("a key left alone") << QChar(u'z') << QChar(u'y') << u"bag"_s;
    }

    void keyChangedByAHandlerIsWhatTheBoxTypes()
    {
        QFETCH(QChar, offered);
        QFETCH(QChar, changedTo);
        QFETCH(QString, shown);
        // A handler after the drill's own, as a second one bound to the box's key event would be.
        connect(form->Edit1, &DrillEdit::keyPress, form.get(), [=](QChar &key) {
            if (key == offered)
                key = changedTo;
        });
        form->focusAnswer();
        QTest::keyClicks(form->Edit1, u"bag"_s);
        QCOMPARE(form->Edit1->text(), shown);
    }

    void captionTypedBeforeTheFirstGameIsRight()
    {
        // With no game running, typing the designed caption of the prompt is judged right: the
        // score becomes 1, yet no timer starts.
        pressKey(Qt::Key_Tab);
        answer(u"Label1"_s);
        QCOMPARE(form->Label3->text(), u"1"_s);
        QVERIFY(form->Image1->isVisible());
        QVERIFY(!form->Timer1->isActive());
    }

    void syllableStillBeingComposedIsPartOfTheAnswer()
    {
        form->Button1Click();
        const QString word = form->Label1->text();
        typeText(form->Edit1, word.left(word.size() - 1));
        // A preedit-only event holds the last syllable uncommitted; Return must still count it in
        // the answer.
        QInputMethodEvent composing(word.right(1), {});
        QApplication::sendEvent(form->Edit1, &composing);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(form->Label3->text(), u"1"_s);
        QCOMPARE(form->Edit1->text(), QString());
    }

    void syllableCommittedAgainAfterAStartStaysOut()
    {
        // What Qt and ibus-hangul send when the start button is clicked mid-syllable: Qt
        // commits the syllable as the box loses the focus, the input method once more later.
        form->Button1Click();
        typeText(form->Edit1, u"상"_s);
        QInputMethodEvent composing(u"벼"_s, {});
        QApplication::sendEvent(form->Edit1, &composing);
        // The commit moves the composing syllable into the text; the click then starts a game,
        // which empties the box.
        QInputMethodEvent flushed;
        flushed.setCommitString(u"벼"_s);
        QApplication::sendEvent(form->Edit1, &flushed);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(form->Edit1->text(), QString());
        // The input method's second commit of the same syllable after the start must not enter the
        // new game's box.
        QInputMethodEvent echo;
        echo.setCommitString(u"벼"_s);
        QApplication::sendEvent(form->Edit1, &echo);
        QCOMPARE(form->Edit1->text(), QString());

        // The same syllable typed afresh in the new game is kept.
        QInputMethodEvent again(u"벼"_s, {});
        // Preceded by a new composition, the same commit is kept, so only the bare repeat after a
        // start is dropped.
        QApplication::sendEvent(form->Edit1, &again);
        QInputMethodEvent committed;
        committed.setCommitString(u"벼"_s);
        QApplication::sendEvent(form->Edit1, &committed);
        QCOMPARE(form->Edit1->text(), u"벼"_s);
    }

    void labelsGrowToTheRightWithTheirText()
    {
        const int before = form->Label1->width();
        // The label keeps its top-left corner and changes width to fit the new text.
        form->setPrompt(u"행정보급관"_s);
        QCOMPARE(form->Label1->pos(), QPoint(64, 56));
        QVERIFY(fitsText(form->Label1, u"행정보급관"_s));
        QVERIFY(form->Label1->width() != before);
        form->setScoreText(u"-123"_s);
        QCOMPARE(form->Label3->pos(), QPoint(336, 16));
        QVERIFY(fitsText(form->Label3, u"-123"_s));
        // An empty prompt still keeps the one-line height of 13.
        form->setPrompt(QString());
        QCOMPARE(form->Label1->height(), 13);
    }

    void barsHoldPositionsWithinTheirRange_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("shown");
        // Both bars hold their positions to the range 0 to 10.
        QTest::newRow("below zero") << -3 << 0;
        QTest::newRow("inside") << 4 << 4;
        QTest::newRow("beyond ten") << 14 << 10;
    }

    void barsHoldPositionsWithinTheirRange()
    {
        QFETCH(int, position);
        QFETCH(int, shown);
        // Both bars are set to 4 first, so each case starts from a known position.
        form->setScoreBar(4);
        form->setTimeBar(4);
        form->setScoreBar(position);
        form->setTimeBar(position);
        QCOMPARE(form->ProgressBar2->value(), shown);
        QCOMPARE(form->ProgressBar1->value(), shown);
    }

    void scoreBarIsSegmentedAndTimeBarContinuous()
    {
        form->setScoreBar(10);
        form->setTimeBar(10);
        const QImage score = form->ProgressBar2->grab().toImage();
        const QImage time = form->ProgressBar1->grab().toImage();
        int scoreGaps = 0;
        int timeGaps = 0;
        // Four columns are skipped at each side, past the border, and each change between
        // neighbouring columns is counted.
        for (int x = 4; x < score.width() - 4; ++x) {
            scoreGaps += highlightIn(score, x) != highlightIn(score, x - 1);
            timeGaps += highlightIn(time, x) != highlightIn(time, x - 1);
        }
        // A full segmented bar has 26 blocks, so far more than 20 changes; the continuous time bar
        // has none, and it is highlighted in its middle.
        QVERIFY2(scoreGaps > 20, qPrintable(QString::number(scoreGaps)));
        QCOMPARE(timeGaps, 0);
        QVERIFY(highlightIn(time, time.width() / 2));

        // A negative position leaves the score bar with no highlight in any column.
        form->setScoreBar(-3);
        const QImage empty = form->ProgressBar2->grab().toImage();
        for (int x = 0; x < empty.width(); ++x)
            QVERIFY(!highlightIn(empty, x));
    }

    void timerTicksEndTheGameWithTheQuestion()
    {
        // Accelerated: the rhythm, not the period, is under test here.
        form->Button1Click();
        // Set after the start, so the game runs at 5 ms a tick; the box's No ends it without a new
        // game.
        form->Timer1->setInterval(5);
        SeenBox seen;
        whenBoxOpens(form.get(), seen, [](QMessageBox *box) { clickButton(box, u"&No"_s); });
        // Waits up to 20 seconds for the box that ends the game.
        QTRY_VERIFY_WITH_TIMEOUT(seen.opened, 20000);
        QCOMPARE(drill::Ticks, drill::GameTicks);
        QCOMPARE(form->ProgressBar1->value(), 10);
        // About ten more intervals later, no tick has gone past drill::GameTicks and the timer is
        // stopped.
        QTest::qWait(50);
        QVERIFY(!form->Timer1->isActive());
        QCOMPARE(drill::Ticks, drill::GameTicks);
    }

    void firstTickComesAFullPeriodAfterAStart()
    {
        QElapsedTimer clock;
        form->Button1Click();
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(drill::Ticks == 1, 10000);
        const qint64 elapsed = clock.elapsed();
        // The first tick must come no sooner than the 1000 ms interval allows, with 10 ms of
        // slack.
        QVERIFY2(elapsed >= 990, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    }

    void secondStartDuringAGameKeepsTheTimerRhythm()
    {
        form->Button1Click();
        // About 400 ms are left when the second start comes; it must not restart the period, so no
        // more than 20 ms may be added to what remains.
        QTest::qWait(600);
        const int before = form->Timer1->remainingTime();
        form->Button1Click();
        const int after = form->Timer1->remainingTime();
        // The second start left the tick count at 0: no tick has come yet.
        QCOMPARE(drill::Ticks, 0);
        QVERIFY2(after <= before + 20,
                 qPrintable(u"%1 ms left before, %2 after"_s.arg(before).arg(after)));
        QVERIFY(form->Timer1->isActive());
    }

    void scoreAboveTenEarnsTheMessage()
    {
        form->Button1Click();
        // Set directly in the middle of the game; a score above ten ends it with the OK box, which
        // Escape closes.
        drill::Score = 11;
        SeenBox seen;
        finishGame(seen, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
        QVERIFY(seen.opened);
        QCOMPARE(seen.title, Title);
        QCOMPARE(seen.text, u"2단계로 고고"_s);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QStringList{u"OK"_s});
        QCOMPARE(seen.defaultButton, u"OK"_s);
        QCOMPARE(seen.escapeButton, u"OK"_s);
        QVERIFY(seen.centred);
        QVERIFY(!form->Timer1->isActive());
        // No modal box is left once it is closed.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void questionBoxLooksAsDesigned()
    {
        form->Button1Click();
        // 10 is not above ten, so the game ends with the question instead.
        drill::Score = 10;
        SeenBox seen;
        finishGame(seen, [](QMessageBox *box) { clickButton(box, u"&No"_s); });
        QVERIFY(seen.opened);
        QCOMPARE(seen.title, u"Information"_s);
        QCOMPARE(seen.text, u"집이나 갈래?! 재도전?"_s);
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(seen.buttons, QStringList({u"&Yes"_s, u"&No"_s}));
        // Whatever order the desktop's theme prefers.
        QCOMPARE(seen.buttonsLeftToRight, QStringList({u"&Yes"_s, u"&No"_s}));
        // Yes is both the default and the focused button; No is what Escape presses.
        QCOMPARE(seen.defaultButton, u"&Yes"_s);
        QCOMPARE(seen.focused, u"&Yes"_s);
        QCOMPARE(seen.escapeButton, u"&No"_s);
        QVERIFY(seen.centred);
    }

    void questionAnswers_data()
    {
        QTest::addColumn<BoxAnswer>("answer");
        QTest::addColumn<bool>("newGame");
        // Yes, and Return taking the default Yes, start a new game; No, Escape and closing the box
        // end the game.
        QTest::newRow("Yes") << BoxAnswer([](QMessageBox *box) { clickButton(box, u"&Yes"_s); })
                             << true;
        QTest::newRow("Enter takes the default")
            << BoxAnswer([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }) << true;
        QTest::newRow("No") << BoxAnswer([](QMessageBox *box) { clickButton(box, u"&No"_s); })
                            << false;
        QTest::newRow("Esc") << BoxAnswer([](QMessageBox *box) {
            QTest::keyClick(box, Qt::Key_Escape);
        }) << false;
        QTest::newRow("title bar close")
            << BoxAnswer([](QMessageBox *box) { box->close(); }) << false;
    }

    void questionAnswers()
    {
        QFETCH(BoxAnswer, answer);
        QFETCH(bool, newGame);
        form->Button1Click();
        // The wrong answer "x" makes the score -1 and shows the wrong picture before the game
        // ends.
        QTest::keyClicks(form->Edit1, u"x"_s);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        SeenBox seen;
        finishGame(seen, answer);
        QVERIFY(seen.opened);
        QCOMPARE(form->Timer1->isActive(), newGame);
        // A new game puts the ticks and the time bar back to 0 and hides the picture; otherwise
        // the end state stays.
        QCOMPARE(drill::Ticks, newGame ? 0 : drill::GameTicks);
        QCOMPARE(form->ProgressBar1->value(), newGame ? 0 : 10);
        QCOMPARE(form->Image2->isVisible(), !newGame);
        // The score text keeps the last answer's value.
        QCOMPARE(form->Label3->text(), u"-1"_s);
    }

    void maximisingMovesAndGrowsNothing()
    {
        QList<QRect> before;
        const auto components = form->ClientArea->findChildren<QWidget *>();
        for (QWidget *component : components)
            before << component->geometry();
        form->showMaximized();
        // QTRY waits for the window manager to carry out the maximising.
        QTRY_VERIFY(form->width() > 419);
        // findChildren keeps the same order, so each component is compared with its own earlier
        // geometry.
        for (qsizetype i = 0; i < components.size(); ++i)
            QCOMPARE(components[i]->geometry(), before[i]);
    }

    void scrollBarsAppearOnlyForVisibleComponentsPastTheClientArea()
    {
        auto *scroll = form->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        // The hidden picture reaches x 393, the start button 371.
        form->resize(380, 266);
        // At 380 pixels the hidden picture would reach past the edge, yet no bar appears until it
        // is shown.
        QTRY_COMPARE(form->width(), 380);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        form->setCorrectPictureVisible(true);
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());

        // At 200 x 100 both bars appear.
        form->resize(200, 100);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(scroll->horizontalScrollBar()->isVisible());

        // Keys typed in the answer box stay there: they do not scroll the window.
        form->focusAnswer();
        const int before = scroll->verticalScrollBar()->value();
        // Arrow and page keys are taken by the answer box and never reach the scroll area.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Right})
            QTest::keyClick(form->Edit1, key);
        QCOMPARE(scroll->verticalScrollBar()->value(), before);
    }

    void noScrollBarComesWithTheAnswers()
    {
        auto *scroll = form->findChild<QScrollArea *>();
        form->Button1Click();
        for (const QString &typed : {form->Label1->text(), u"틀림"_s, QString()}) {
            // A long prompt is set before each answer, and each answer shows a picture; neither
            // may bring a scroll bar.
            form->setPrompt(u"행정보급관"_s);
            answer(typed);
            QApplication::processEvents();
            QVERIFY(!scroll->horizontalScrollBar()->isVisible());
            QVERIFY(!scroll->verticalScrollBar()->isVisible());
        }
    }

    void componentTakingTheFocusIsScrolledIntoView()
    {
        auto *scroll = form->findChild<QScrollArea *>();
        // Small enough that the start button and the answer box cannot both be in view.
        form->resize(200, 120);
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
        form->Edit1->setFocus(Qt::TabFocusReason);
        // The focus moves to the answer box and then to the start button; the button's focus
        // brings it into view and leaves the answer box out.
        form->Button1->setFocus(Qt::OtherFocusReason);
        QVERIFY(inView(scroll, form->Button1));
        QVERIFY(!inView(scroll, form->Edit1));
        // The start button hands the focus to the answer box: the user must see what they type.
        QTest::keyClick(form->Button1, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QVERIFY(inView(scroll, form->Edit1));
        pressKey(Qt::Key_Tab);
        QVERIFY(inView(scroll, form->Button1));
    }

    void componentsScaleWithTheTextHeight()
    {
        // Worked: 26 is twice the designed text height of 13, so the button's 296, 48, 75, 25
        // doubles to 592, 96, 150, 50. The answer box doubles too, except its height, which is the
        // text height plus 8. The window keeps its size.
        form->scaleComponents(26);
        QCOMPARE(form->Button1->geometry(), QRect(592, 96, 150, 50));
        QCOMPARE(form->Edit1->geometry(), QRect(208, 272, 242, 26 + 8));
        QCOMPARE(form->size(), QSize(419, 266));
    }

    void layoutWithoutItsTextHeightIsAFailureNamingIt()
    {
        // As a layout saved without the property, or with it renamed, would leave the window.
        form->setProperty("TextHeight", QVariant());
        // scaleComponents must throw a std::runtime_error whose message names the property, and it
        // must move nothing.
        try {
            form->scaleComponents(26);
            QFAIL("the components were scaled by a text height the layout does not give");
        } catch (const std::runtime_error &failure) {
            QVERIFY2(QString::fromUtf8(failure.what()).contains(u"\"TextHeight\""_s),
                     failure.what());
        }
        // The button still has its designed geometry, so nothing was half scaled before the
        // failure.
        QCOMPARE(form->Button1->geometry(), QRect(296, 48, 75, 25));
    }

    void screenReadersCanTellEveryComponent()
    {
        const auto name = [](QWidget *widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        const auto value = [](QWidget *widget) {
            return QAccessible::queryAccessibleInterface(widget)->valueInterface()->currentValue();
        };
        form->setPrompt(u"병장"_s);
        form->setScoreText(u"-2"_s);
        form->setTimeBar(3);
        form->setScoreBar(-2);
        form->setWrongPictureVisible(true);
        QCOMPARE(name(form->Label1), u"병장"_s);
        QCOMPARE(name(form->Label3), u"-2"_s);
        QCOMPARE(name(form->Button1), u"시작"_s);
        QCOMPARE(name(form->Edit1), u"답"_s);
        QCOMPARE(name(form->ProgressBar1), u"시간"_s);
        QCOMPARE(value(form->ProgressBar1).toInt(), 3);
        QCOMPARE(name(form->ProgressBar2), u"점수 막대"_s);
        // The score bar's value is held at 0 for the score of -2.
        QCOMPARE(value(form->ProgressBar2).toInt(), 0);

        QAccessibleInterface *puppy = QAccessible::queryAccessibleInterface(form->Image1);
        QAccessibleInterface *portrait = QAccessible::queryAccessibleInterface(form->Image2);
        QCOMPARE(puppy->role(), QAccessible::Graphic);
        QVERIFY(puppy->text(QAccessible::Name).contains(u"강아지"_s));
        QVERIFY(portrait->text(QAccessible::Name).contains(u"여성"_s));
        // The hidden picture reports itself invisible; the shown one does not.
        QVERIFY(puppy->state().invisible);
        QVERIFY(!portrait->state().invisible);
    }
};

namespace {

// Run with a fontconfig file that gives Tahoma's place to DESKTOP_SANS, the suite checks the
// window on that desktop; without that font installed there is nothing to check.
std::optional<int> skipWithoutTheDesktopSans(int, char **)
{
    const QString desktopSans = qEnvironmentVariable("DESKTOP_SANS");
    // The resolved family for Tahoma must start with the name in DESKTOP_SANS; otherwise the run
    // ends as skipped with 77, before any test.
    if (!desktopSans.isEmpty() && !QFontInfo(QFont(u"Tahoma"_s)).family().startsWith(desktopSans)) {
        qWarning("SKIP: %s is not installed", qPrintable(desktopSans));
        return 77;
    }
    return std::nullopt;
}

} // namespace

// The desktop-font check runs once the application object exists, before any slot.
DRILL_TEST_MAIN(ClassicApplication, WindowTest, {.beforeTests = skipWithoutTheDesktopSans})

#include "tst_window.moc"
