/*
 * Tests the drill rules by calling their event handlers directly against a RecordingView:
 * Button1Click starts a game, Edit1KeyPress judges on Enter, and Timer1Timer ticks. The tests set
 * the global Score and Ticks beforehand and compare the logged calls, with their counters,
 * afterwards. Before every slot, init runs FormCreate. Tests about random draws start this same
 * binary again with one "--draws..." argument. modeOfAFreshProcess, passed as beforeTests, runs
 * that mode, so each sequence starts from a fresh process's seed and no earlier test can disturb
 * it.
 */
#include "recordingview.h"
#include "rules.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace Qt::Literals::StringLiterals;
using namespace drill;

namespace {

// Puts the counters where a test wants them, as a previous game could have left them.
void setCounters(std::int32_t score, std::int32_t ticks)
{
    Score = score;
    Ticks = ticks;
}

// Calls DrawWord count times and keeps the words in the order they were drawn.
QStringList drawWords(int count)
{
    QStringList drawn;
    for (int i = 0; i < count; ++i)
        drawn << DrawWord();
    return drawn;
}

// Runs this test program again as a fresh process in one of the modes of main() below.
QStringList freshProcess(const QString &mode)
{
    QProcess process;
    // The single argument is what modeOfAFreshProcess looks for: argc of 2 and a "--draws" prefix.
    process.start(QCoreApplication::applicationFilePath(), {mode});
    // A timeout, a crash or a nonzero exit aborts the whole run. An unknown mode also lands here,
    // because runMode returns 2 for it.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("the fresh process failed");
    // runMode prints one item a line as UTF-8, which is read back here with blank lines dropped.
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Words printed per drawn sequence. The reseeding tests compare sequences of this length.
constexpr int SequenceLength = 40;
// With 15 words this gives an expected 10000 draws of each word.
constexpr int UniformityDraws = 150000;

} // namespace

class RulesTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { FormCreate(); }

    void wordTableHoldsTheFifteenWordsInOrder()
    {
        const QStringList expected{u"군대"_s,       u"병장"_s,   u"상병"_s,   u"일병"_s,
                                   u"이병"_s,       u"행정병"_s, u"보급병"_s, u"중대장"_s,
                                   u"행정보급관"_s, u"취사장"_s, u"대대장"_s, u"연대장"_s,
                                   u"사단장"_s,     u"소장"_s,   u"참모장"_s};
        QCOMPARE(Words, expected);
        // Ties WordCount to the table, so the 15 degrees of freedom less one used in
        // drawsAreUniform stay right.
        QCOMPARE(Words.size(), WordCount);
    }

    void startResetsEverythingInOrderAndStartsTheTimer()
    {
        RecordingView view;
        view.promptText = u"병장"_s;
        view.answerText = u"병"_s;
        setCounters(7, 13);
        Button1Click(view);

        // Six reset calls, the newly drawn prompt, then focus and timer on.
        QCOMPARE(view.log.size(), 9);
        const QStringList expectedStart{
            u"prompt  @score 7 ticks 13"_s,     u"answer  @score 7 ticks 13"_s,
            u"hide correct @score 0 ticks 0"_s, u"hide wrong @score 0 ticks 0"_s,
            u"time bar 0 @score 0 ticks 0"_s,   u"score bar 0 @score 0 ticks 0"_s,
        };
        // The prompt and answer are cleared while the counters still hold 7 and 13. The counters
        // read 0 from "hide correct" on, so a start zeroes them between clearing the answer and
        // hiding the pictures.
        QCOMPARE(view.log.mid(0, 6), expectedStart);
        QVERIFY(Words.contains(view.promptText));
        // The first word of the game is set only after the counters are zero.
        QCOMPARE(view.log[6], u"prompt "_s + view.promptText + u" @score 0 ticks 0"_s);
        QCOMPARE(view.log.mid(7),
                 QStringList({u"focus answer @score 0 ticks 0"_s, u"timer on @score 0 ticks 0"_s}));
        // The score text keeps what it showed until the first answer.
        QCOMPARE(view.scoreText, u"Label3"_s);
    }

    void enterJudgesTheAnswer_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("scoreBefore");
        QTest::addColumn<bool>("correct");

        QTest::newRow("right answer") << u"병장"_s << u"병장"_s << 0 << true;
        QTest::newRow("wrong answer") << u"병장"_s << u"상병"_s << 0 << false;
        QTest::newRow("empty answer during a game") << u"행정보급관"_s << QString() << 3 << false;
        QTest::newRow("prefix of the word") << u"행정보급관"_s << u"행정"_s << 3 << false;
        QTest::newRow("trailing space is not trimmed") << u"소장"_s << u"소장 "_s << 0 << false;
        // The comparison is exact, so case matters even for the caption text.
        QTest::newRow("case is not folded") << u"Label1"_s << u"label1"_s << 0 << false;
        // ᄉ ᅩ ᄌ ᅡ ᆼ looks like 소장 but is decomposed: not the same characters.
        QTest::newRow("decomposed jamo are not normalised")
            << u"소장"_s << u"\u1109\u1169\u110C\u1161\u11BC"_s << 0 << false;
        // Both texts are empty, so they compare equal and count as a right answer.
        QTest::newRow("two empty texts are equal") << QString() << QString() << 0 << true;
        QTest::newRow("caption typed before the first game")
            << u"Label1"_s << u"Label1"_s << 0 << true;
        QTest::newRow("empty answer before the first game")
            << u"Label1"_s << QString() << 0 << false;
        // The score is not clamped in either direction. -4 becomes -5 here, and in the next row 12
        // becomes 13.
        QTest::newRow("wrong answer goes below zero") << u"상병"_s << u"일병"_s << -4 << false;
        QTest::newRow("right answer goes beyond ten") << u"상병"_s << u"상병"_s << 12 << true;
    }

    void enterJudgesTheAnswer()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, answer);
        QFETCH(int, scoreBefore);
        QFETCH(bool, correct);

        RecordingView view;
        view.promptText = prompt;
        view.answerText = answer;
        setCounters(scoreBefore, 5);
        QChar key(Enter);
        Edit1KeyPress(view, key);

        // A right answer adds one to the score and any other answer subtracts one. Ticks must not
        // change.
        const int score = scoreBefore + (correct ? 1 : -1);
        QCOMPARE(Score, score);
        QCOMPARE(Ticks, 5);
        // The handler takes the key by reference, and Enter must come back unchanged.
        QCOMPARE(key, QChar(Enter));
        const QString number = QString::number(score);
        const QStringList pictures = correct ? QStringList{u"show correct"_s, u"hide wrong"_s}
                                             : QStringList{u"show wrong"_s, u"hide correct"_s};
        QVERIFY(Words.contains(view.promptText));
        // The order is: the pictures, the score bar and score text set to the new score, a newly
        // drawn prompt, a cleared answer, then focus. The list is compared exactly, so any timer
        // call would fail.
        const QStringList expected =
            pictures + QStringList{u"score bar "_s + number, u"score text "_s + number,
                                   u"prompt "_s + view.promptText, u"answer "_s, u"focus answer"_s};
        QCOMPARE(view.calls(), expected);
        QCOMPARE(view.timerEnabled, false);
    }

    void keysOtherThanEnterDoNothing_data()
    {
        QTest::addColumn<QChar>("key");
        QTest::newRow("letter") << QChar(u'a');
        QTest::newRow("syllable") << QChar(u'병');
        // A line feed is listed to show that only the Enter key triggers judging.
        QTest::newRow("line feed") << QChar(10);
        QTest::newRow("escape") << QChar(27);
        QTest::newRow("nul") << QChar(0);
    }

    void keysOtherThanEnterDoNothing()
    {
        QFETCH(QChar, key);
        RecordingView view;
        view.answerText = u"Label1"_s;
        setCounters(2, 3);
        QChar typed = key;
        Edit1KeyPress(view, typed);
        QCOMPARE(typed, key);
        // No view call at all, and the key and the score unchanged.
        QVERIFY(view.log.isEmpty());
        QCOMPARE(Score, 2);
    }

    void ticksBeforeTheLastOnlyMoveTheTimeBar()
    {
        RecordingView view;
        view.timerEnabled = true;
        setCounters(4, 0);
        // Each tick before GameTicks only moves the time bar, to the new value of Ticks.
        for (int tick = 1; tick < GameTicks; ++tick) {
            Timer1Timer(view);
            QCOMPARE(Ticks, tick);
            QCOMPARE(view.calls(), QStringList{u"time bar "_s + QString::number(tick)});
            view.log.clear();
        }
        QVERIFY(view.timerEnabled);
        QCOMPARE(Score, 4);
    }

    void lastTickEndsTheGame_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("box");
        // A score above ten passes. Exactly ten or less brings the retry question.
        QTest::newRow("eleven earns the message") << 11 << u"message 2단계로 고고"_s;
        QTest::newRow("far above ten earns the message") << 19 << u"message 2단계로 고고"_s;
        QTest::newRow("exactly ten brings the question") << 10 << u"ask 집이나 갈래?! 재도전?"_s;
        QTest::newRow("negative brings the question") << -3 << u"ask 집이나 갈래?! 재도전?"_s;
    }

    void lastTickEndsTheGame()
    {
        QFETCH(int, score);
        QFETCH(QString, box);
        RecordingView view;
        view.timerEnabled = true;
        bool timerOffWhenBoxOpened = false;
        // Records at the moment the box opens whether the timer was already off, so no tick can
        // arrive while the modal box is showing.
        view.onBox = [&] { timerOffWhenBoxOpened = !view.timerEnabled; };
        setCounters(score, GameTicks - 1);
        Timer1Timer(view);

        // Starting at GameTicks - 1, the tick logs "time bar 20" and leaves Ticks at GameTicks, so
        // GameTicks is 20.
        QCOMPARE(view.calls(), QStringList({u"time bar 20"_s, u"timer off"_s, box}));
        QVERIFY(timerOffWhenBoxOpened);
        QCOMPARE(Ticks, GameTicks);
        QCOMPARE(Score, score);
    }

    void yesOnTheQuestionStartsANewGameAtOnce()
    {
        RecordingView view;
        view.answerYes = true;
        view.correctVisible = true;
        view.scoreText = u"-3"_s;
        setCounters(-3, GameTicks - 1);
        Timer1Timer(view);

        const QStringList calls = view.calls();
        QCOMPARE(calls.mid(0, 3),
                 QStringList({u"time bar 20"_s, u"timer off"_s, u"ask 집이나 갈래?! 재도전?"_s}));
        // The six reset calls of a start follow the question directly, the same as in
        // startResetsEverythingInOrderAndStartsTheTimer.
        QCOMPARE(calls.mid(3, 6),
                 QStringList({u"prompt "_s, u"answer "_s, u"hide correct"_s, u"hide wrong"_s,
                              u"time bar 0"_s, u"score bar 0"_s}));
        QCOMPARE(calls.last(), u"timer on"_s);
        QCOMPARE(Score, 0);
        QCOMPARE(Ticks, 0);
        QVERIFY(!view.correctVisible);
        // As with a start, the score text keeps what the last answer left until the next answer.
        QCOMPARE(view.scoreText, u"-3"_s);
    }

    void noOnTheQuestionEndsTheGame()
    {
        RecordingView view;
        view.answerYes = false;
        setCounters(2, GameTicks - 1);
        Timer1Timer(view);
        // The question is the last call, so a "no" neither restarts the game nor resets the
        // counters.
        QCOMPARE(view.calls().last(), u"ask 집이나 갈래?! 재도전?"_s);
        QCOMPARE(Score, 2);
        QVERIFY(!view.timerEnabled);
    }

    void everyWordCanBeDrawnAndNothingElse()
    {
        // With 15 equally likely words, the chance that a given word is never drawn in 3000 tries
        // is (14/15)^3000, about e^-207.
        const QStringList drawn = drawWords(3000);
        const QSet<QString> seen(drawn.cbegin(), drawn.cend());
        QCOMPARE(seen, QSet<QString>(Words.cbegin(), Words.cend()));
    }

    // From the fixed seed of a fresh process, so the outcome is the same in every run.
    void drawsAreUniform()
    {
        const QStringList counts = freshProcess(u"--draws-counted"_s);
        QCOMPARE(counts.size(), WordCount);
        const double expected = double(UniformityDraws) / WordCount;
        double chiSquare = 0;
        // Pearson's chi-square over the 15 counts, each against the expected 10000.
        for (const QString &count : counts)
            chiSquare += (count.toInt() - expected) * (count.toInt() - expected) / expected;
        // 14 degrees of freedom: 36.12 is exceeded by chance once in a thousand.
        QVERIFY2(chiSquare < 36.12, qPrintable(QString::number(chiSquare)));
    }

    void drawsBeforeTheFirstGameAreTheSameInEveryRun()
    {
        const QStringList first = freshProcess(u"--draws"_s);
        QCOMPARE(first.size(), SequenceLength);
        QCOMPARE(freshProcess(u"--draws"_s), first);
        // More than five distinct words among 40 rules out a constant or near-constant sequence.
        QVERIFY(QSet<QString>(first.cbegin(), first.cend()).size() > 5);
    }

    void onlyAGameStartReseeds()
    {
        const QStringList plain = freshProcess(u"--draws"_s);
        // Answers and ticks draw from the same unseeded sequence.
        QCOMPARE(freshProcess(u"--draws-between-events"_s), plain);
        // Each start takes a new seed from the clock.
        const QStringList afterStarts = freshProcess(u"--draws-after-starts"_s);
        QCOMPARE(afterStarts.size(), 2 * SequenceLength);
        // The first game's words differ from the fixed-seed sequence, so a start reseeds.
        QVERIFY(afterStarts.mid(0, SequenceLength) != plain);
        // The second game's words differ from the first game's, so every start reseeds, not only
        // the first.
        QVERIFY(afterStarts.mid(SequenceLength) != afterStarts.mid(0, SequenceLength));
    }

    // Drawn before the new seed, the first word of the first game would be the same in every
    // run. Eight fresh processes all starting with the fixed seed's first word by chance: once
    // in 2.6 billion.
    void firstWordOfAGameComesFromTheNewSeed()
    {
        // value(0) gives an empty string if the fresh process printed nothing.
        const QString unseeded = freshProcess(u"--draws"_s).value(0);
        QStringList firstWords;
        for (int run = 0; run < 8; ++run)
            firstWords << freshProcess(u"--draws-first-of-a-game"_s);
        QCOMPARE(firstWords.size(), 8);
        QVERIFY2(firstWords.count(unseeded) < 8, qPrintable(firstWords.join(u' ')));
    }
};

namespace {

void print(const QString &word)
{
    // One word a line, in UTF-8, matching the fromUtf8 in freshProcess.
    std::printf("%s\n", word.toUtf8().constData());
}

// The modes of a fresh process, which draws from the fixed seed until a game starts. They print
// SequenceLength words per sequence they draw, or one count a word.
int runMode(const char *mode)
{
    // Runs FormCreate first, as init does before each slot, so a mode sees the same starting state
    // as the tests.
    FormCreate();
    RecordingView view;
    if (std::strcmp(mode, "--draws") == 0) {
        for (const QString &word : drawWords(SequenceLength))
            print(word);
    } else if (std::strcmp(mode, "--draws-between-events") == 0) {
        for (int i = 0; i < SequenceLength; ++i) {
            Timer1Timer(view);
            // Even steps judge an answer with Enter and print the prompt it drew. Odd steps draw
            // directly, so the output mixes both ways of drawing from one sequence.
            if (i % 2 == 0) {
                QChar enter(Enter);
                Edit1KeyPress(view, enter);
                print(view.promptText);
            } else {
                print(DrawWord());
            }
        }
    } else if (std::strcmp(mode, "--draws-counted") == 0) {
        QHash<QString, int> counts;
        for (const QString &word : drawWords(UniformityDraws))
            ++counts[word];
        // Printed in Words order, with 0 for a word never drawn, so there are always WordCount
        // lines.
        for (const QString &word : Words)
            std::printf("%d\n", counts.value(word));
    } else if (std::strcmp(mode, "--draws-first-of-a-game") == 0) {
        Button1Click(view);
        print(view.promptText);
    } else if (std::strcmp(mode, "--draws-after-starts") == 0) {
        for (int start = 0; start < 2; ++start) {
            Button1Click(view);
            print(view.promptText);
            for (const QString &word : drawWords(SequenceLength - 1))
                print(word);
        }
    } else {
        // An unknown mode exits with 2, which freshProcess turns into a fatal error.
        return 2;
    }
    return 0;
}

std::optional<int> modeOfAFreshProcess(int argc, char **argv)
{
    // The 7-character prefix matches every mode. Any other command line gives nullopt.
    if (argc == 2 && std::strncmp(argv[1], "--draws", 7) == 0)
        return runMode(argv[1]);
    return std::nullopt;
}

} // namespace

DRILL_TEST_MAIN(QCoreApplication, RulesTest, {.beforeTests = modeOfAFreshProcess})

#include "tst_rules.moc"
