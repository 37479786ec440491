// Thousands of games through the rules at accelerated time, with random answers at random
// ticks: the counters stay exact game after game and the heap does not grow.
#include "recordingview.h"
#include "rules.h"
#include "testmain.h"

#include <QFile>
#include <QTest>

#include <malloc.h>
#include <random>

using namespace Qt::Literals::StringLiterals;
using namespace drill;

namespace {

// Heap in use, in bytes. Under AddressSanitizer the heap is not glibc's and this says nothing.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

qint64 residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool HeapIsGlibcs = false;
#else
constexpr bool HeapIsGlibcs = true;
#endif

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

    std::mt19937 random{20240};
    RecordingView view;
    // Whether the timer was already off whenever a box opened.
    bool timerOffAtBox = true;
    qint64 answersJudged = 0;
    qint64 gamesPlayed = 0;

    int upTo(int last) { return std::uniform_int_distribution<int>(0, last)(random); }

    // A random string of 6 to 40 characters: longer than every word, so never right.
    QString noise()
    {
        static const char16_t ranges[][2] = {
            {0x20, 0x7e},     {0xac00, 0xd7a3}, {0x1100, 0x11ff}, {0x0400, 0x04ff},
            {0x4e00, 0x9fff}, {0x0590, 0x06ff}, {0x0300, 0x036f}, {0x00, 0x1f},
        };
        QString text;
        const int length = 6 + upTo(34);
        for (int i = 0; i < length; ++i) {
            const auto &range = ranges[upTo(std::size(ranges) - 1)];
            text += QChar(char16_t(range[0] + upTo(range[1] - range[0])));
        }
        return text;
    }

    // Types one random answer and presses Enter; returns what it must do to the score.
    int answerOnce(bool skilled)
    {
        const QString prompt = view.promptText;
        int change = -1;
        switch (skilled && upTo(9) > 0 ? 0 : upTo(6)) {
        case 0:
        case 1:
            view.answerText = prompt;
            change = 1;
            break;
        case 2:
            view.answerText.clear();
            break;
        case 3: {
            QString other = Words.value(upTo(WordCount - 1));
            view.answerText = other == prompt ? prompt + prompt : other;
            break;
        }
        case 4:
            view.answerText = prompt + u' ';
            break;
        case 5:
            view.answerText = prompt.chopped(1);
            break;
        default:
            view.answerText = noise();
        }
        // Keys other than Enter are offered too and must change nothing.
        QChar typed = QChar(char16_t(upTo(0xffff)));
        if (typed != QChar(Enter)) {
            const std::int32_t before = Score;
            Edit1KeyPress(view, typed);
            if (Score != before || view.promptText != prompt)
                return 1000;
        }
        QChar enter = QChar(Enter);
        Edit1KeyPress(view, enter);
        ++answersJudged;
        return view.answerText.isEmpty() ? change : 1000;
    }

    // Plays one game from a fresh start; returns an empty string or what went wrong.
    QString playGame(bool started)
    {
        if (!started)
            Button1Click(view);
        if (Score != 0 || Ticks != 0 || !view.timerEnabled || !Words.contains(view.promptText))
            return u"the game did not start afresh"_s;
        // Some games are played well, so both boxes come up.
        const bool skilled = upTo(3) == 0;
        std::int32_t expected = 0;
        const int messagesBefore = view.messages;
        const int questionsBefore = view.questions;
        view.answerYes = upTo(3) == 0;
        for (int tick = 1; tick <= GameTicks; ++tick) {
            const int answers = upTo(skilled ? 2 : 3);
            for (int i = 0; i < answers; ++i) {
                const int change = answerOnce(skilled);
                if (change == 1000)
                    return u"an answer was not judged as typed"_s;
                expected += change;
                if (Score != expected)
                    return u"score %1, counted %2"_s.arg(Score).arg(expected);
            }
            if (Ticks != tick - 1)
                return u"tick %1 found %2 ticks"_s.arg(tick).arg(Ticks);
            Timer1Timer(view);
        }
        ++gamesPlayed;
        const bool passed = expected > PassScore;
        const bool newGame = !passed && view.answerYes;
        if (view.messages - messagesBefore != (passed ? 1 : 0) ||
            view.questions - questionsBefore != (passed ? 0 : 1))
            return u"score %1 opened the wrong box"_s.arg(expected);
        if (!timerOffAtBox)
            return u"a box opened with the timer on"_s;
        if (newGame)
            return QString();
        if (Score != expected || Ticks != GameTicks || view.timerEnabled)
            return u"after the box: score %1 ticks %2"_s.arg(Score).arg(Ticks);
        return QString();
    }

    // Plays `count` games; Yes to the question starts the next one.
    void playGames(int count)
    {
        for (int i = 0; i < count; ++i) {
            const bool started = i > 0 && view.timerEnabled;
            const QString failure = playGame(started);
            if (!failure.isEmpty())
                QFAIL(qPrintable(u"game %1: %2"_s.arg(gamesPlayed + 1).arg(failure)));
        }
    }

private slots:
    void initTestCase()
    {
        FormCreate();
        // Only the last value of everything: nothing grows by design.
        view.logging = false;
        view.onBox = [this] { timerOffAtBox = timerOffAtBox && !view.timerEnabled; };
    }

    void tenThousandGamesKeepExactCountsAndFlatMemory()
    {
        constexpr int WarmUp = 1000;
        constexpr int Games = 10000;
        // Bookkeeping for the whole run, allocated up front.
        constexpr qint64 SlackBytes = 256 * 1024;

        playGames(WarmUp);
        if (QTest::currentTestFailed())
            return;
        const qint64 heapBefore = heapInUse();
        const qint64 rssBefore = residentKiB();
        playGames(Games - WarmUp);
        if (QTest::currentTestFailed())
            return;
        const qint64 heapAfter = heapInUse();
        const qint64 rssAfter = residentKiB();

        qInfo("games played %lld, answers judged %lld, passed boxes %d, questions %d", gamesPlayed,
              answersJudged, view.messages, view.questions);
        qInfo("heap in use after %d games %lld B, after %lld games %lld B (change %lld B)", WarmUp,
              heapBefore, gamesPlayed, heapAfter, heapAfter - heapBefore);
        qInfo("VmRSS after %d games %lld KiB, after %lld games %lld KiB", WarmUp, rssBefore,
              gamesPlayed, rssAfter);
        QCOMPARE(gamesPlayed, qint64(Games));
        QVERIFY(view.messages > 0);
        QVERIFY(view.questions > 0);
        if (!HeapIsGlibcs)
            QSKIP("AddressSanitizer owns the heap; its leak checker covers this build");
        QVERIFY2(heapAfter - heapBefore <= SlackBytes,
                 qPrintable(u"the heap grew by %1 bytes"_s.arg(heapAfter - heapBefore)));
    }
};

DRILL_TEST_MAIN(QCoreApplication, SoakTest)

#include "tst_soak.moc"
