// The drill's rules: the word table, the two counters of a game and what each event does.
// Knows no widgets: the window is reached only through DrillView.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace drill {

// What the rules may do to the window.
class DrillView
{
public:
    virtual ~DrillView() = default;

    virtual QString prompt() const = 0;
    virtual void setPrompt(const QString &text) = 0;
    virtual QString answer() const = 0;
    virtual void setAnswer(const QString &text) = 0;
    virtual void setCorrectPictureVisible(bool visible) = 0;
    virtual void setWrongPictureVisible(bool visible) = 0;
    // The bars hold the position within their own range.
    virtual void setTimeBar(std::int32_t position) = 0;
    virtual void setScoreBar(std::int32_t position) = 0;
    virtual void setScoreText(const QString &text) = 0;
    virtual void focusAnswer() = 0;
    // Enabling a disabled timer starts a fresh period; enabling an enabled one changes nothing.
    virtual void setTimerEnabled(bool enabled) = 0;
    // Both boxes are modal and return once dismissed.
    virtual void message(const QString &text) = 0;
    virtual bool askYesNo(const QString &text) = 0;
};

inline constexpr int WordCount = 15;
inline constexpr std::int32_t GameTicks = 20;
inline constexpr std::int32_t PassScore = 10;
inline constexpr char16_t Enter = 13;

// The word table, filled by FormCreate with WordCount words; DrawWord picks one of Words[0] to
// Words[WordCount - 1].
extern QStringList Words;
extern std::int32_t Score;
extern std::int32_t Ticks;

void FormCreate();
void Button1Click(DrillView &view);
void Edit1KeyPress(DrillView &view, QChar &key);
void Timer1Timer(DrillView &view);
QString DrawWord();

} // namespace drill
