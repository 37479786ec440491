#include "rules.h"

#include <chrono>
#include <iterator>
#include <random>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace drill {

QStringList Words;
std::int32_t Score = 0;
std::int32_t Ticks = 0;

namespace {

// Default-constructed, so the draws before the first game are the same in every run.
std::mt19937 generator;

void reseedFromClock()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32)};
    generator.seed(seed);
}

} // namespace

void FormCreate()
{
    static constexpr std::u16string_view Table[] = {
        u"군대",       u"병장",   u"상병",   u"일병",   u"이병",   u"행정병", u"보급병", u"중대장",
        u"행정보급관", u"취사장", u"대대장", u"연대장", u"사단장", u"소장",   u"참모장",
    };
    // WordCount is what DrawWord draws from: the table has exactly that many words.
    static_assert(std::size(Table) == WordCount);
    Words.clear();
    for (std::u16string_view word : Table)
        Words << QStringView(word.data(), qsizetype(word.size())).toString();
}

void Button1Click(DrillView &view)
{
    view.setPrompt(QString());
    view.setAnswer(QString());
    Ticks = 0;
    Score = 0;
    view.setCorrectPictureVisible(false);
    view.setWrongPictureVisible(false);
    view.setTimeBar(0);
    view.setScoreBar(0);
    reseedFromClock();
    view.setPrompt(DrawWord());
    view.focusAnswer();
    view.setTimerEnabled(true);
}

void Edit1KeyPress(DrillView &view, QChar &key)
{
    if (key != QChar(Enter))
        return;
    const QString prompt = view.prompt();
    const QString answer = view.answer();
    // Exact comparison: no trimming, case folding or normalisation.
    const bool correct = prompt == answer;
    if (correct) {
        Score = Score + 1;
        view.setCorrectPictureVisible(true);
        view.setWrongPictureVisible(false);
    } else {
        Score = Score - 1;
        view.setWrongPictureVisible(true);
        view.setCorrectPictureVisible(false);
    }
    view.setScoreBar(Score);
    view.setScoreText(QString::number(Score));
    view.setPrompt(DrawWord());
    view.setAnswer(QString());
    view.focusAnswer();
}

void Timer1Timer(DrillView &view)
{
    Ticks = Ticks + 1;
    view.setTimeBar(Ticks);
    if (Ticks != GameTicks)
        return;
    // Off before any box opens, so no tick arrives while it is open.
    view.setTimerEnabled(false);
    if (Score > PassScore) {
        view.message(u"2단계로 고고"_s);
    } else if (view.askYesNo(u"집이나 갈래?! 재도전?"_s)) {
        Button1Click(view);
    }
}

QString DrawWord()
{
    // uniform_int_distribution rejects rather than folding, so no position is favoured.
    std::uniform_int_distribution<int> position(0, WordCount - 1);
    return Words.value(position(generator));
}

} // namespace drill
