// One judged answer with the window repainted: the answer is set in the answer box, Enter is
// pressed, and the whole window is painted before the next one.
#include "classicstyle.h"
#include "rules.h"
#include "tform2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QtMessageHandler testLogHandler = nullptr;

// The offscreen platform cannot pass size hints on and warns each time the window's minimum
// size changes; logging that would be timed as part of the answer, and no real display has it.
void dropSizeHintWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.contains(u"propagateSizeHints"_s))
        return;
    testLogHandler(type, context, text);
}

} // namespace

class AnswerBench : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm2> form;

    void answer(const QString &typed)
    {
        form->Edit1->setText(typed);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        repaintAll();
    }

    // The whole window, as after an expose. repaint() of the form alone paints only what is
    // already dirty: its own area lies under opaque children.
    void repaintAll()
    {
        for (QWidget *widget : form->findChildren<QWidget *>())
            widget->update();
        form->repaint();
        // Drains whatever else the answer posted, so nothing piles up across iterations.
        QCoreApplication::processEvents();
    }

    void answerRight() { answer(form->Label1->text()); }
    void answerWrong() { answer(u"틀린답"_s); }

private slots:
    // Qt Test installs its own handler when it starts, so this goes in after it.
    void initTestCase() { testLogHandler = qInstallMessageHandler(dropSizeHintWarning); }
    void cleanupTestCase() { qInstallMessageHandler(testLogHandler); }

    // A fresh window for every run, so a picture is still undecoded when a run begins.
    void init()
    {
        drill::Score = 0;
        drill::Ticks = 0;
        form = std::make_unique<TForm2>(u"hangul-drill"_s);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Button1Click();
        // The game's ticks would end it with a modal question in the middle of a run.
        form->Timer1->stop();
        repaintAll();
    }

    void cleanup() { form.reset(); }

    // The picture of the answer decodes on this first paint. Timed here rather than with
    // QBENCHMARK_ONCE, whose wall clock counts whole milliseconds; -median repeats the run,
    // each on a fresh window.
    void firstRightAnswer()
    {
        QElapsedTimer clock;
        clock.start();
        answerRight();
        QTest::setBenchmarkResult(clock.nsecsElapsed() / 1e6, QTest::WalltimeMilliseconds);
        QCOMPARE(form->Image1->picture()->decodeCount(), 1);
    }

    void firstWrongAnswer()
    {
        QElapsedTimer clock;
        clock.start();
        answerWrong();
        QTest::setBenchmarkResult(clock.nsecsElapsed() / 1e6, QTest::WalltimeMilliseconds);
        QCOMPARE(form->Image2->picture()->decodeCount(), 1);
    }

    // Steady state: both pictures decoded by the warm-up answers.
    void steadyAnswer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("right") << 0;
        QTest::newRow("wrong") << 1;
        // Each answer swaps the picture shown, the dearest case for the repaint.
        QTest::newRow("alternating") << 2;
    }

    void steadyAnswer()
    {
        QFETCH(int, kind);
        answerWrong();
        answerRight();
        QVERIFY(form->Image1->isVisible());
        std::int32_t expected = drill::Score;
        QBENCHMARK
        {
            if (kind == 0 || (kind == 2 && !form->Image1->isVisible())) {
                answerRight();
                ++expected;
            } else {
                answerWrong();
                --expected;
            }
        }
        // Every answer was judged.
        QCOMPARE(drill::Score, expected);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(new ClassicStyle);
    AnswerBench bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_answer.moc"
