/*
 * Implements drill::DrillView so that the rules can be driven without a window. Each setter stores
 * its value in a public field and appends a log entry that also reads the global drill::Score and
 * drill::Ticks at that moment. The getters return those fields, so a test presets what the rules
 * will read. message and askYesNo run the optional onBox hook before returning, and askYesNo then
 * answers with answerYes. calls() gives the same log with the counter suffix removed.
 */
#pragma once

#include "rules.h"

#include <QStringList>

#include <functional>

using namespace Qt::Literals::StringLiterals;

// A DrillView that keeps the last value of everything and logs each call with the counters as
// they stood at that moment.
class RecordingView : public drill::DrillView
{
public:
    // These start as the captions that the rule tests treat as showing before the first game:
    // "Label1" as the prompt and "Label3" as the score text.
    QString promptText = QStringLiteral("Label1");
    QString answerText;
    bool correctVisible = false;
    bool wrongVisible = false;
    int timeBar = 0;
    int scoreBar = 0;
    QString scoreText = QStringLiteral("Label3");
    bool timerEnabled = false;
    bool answerYes = false;
    // Each entry has the form "<call> @score S ticks T", written by record().
    QStringList log;
    // Called when a box opens, before it is answered.
    std::function<void()> onBox;

    QString prompt() const override { return promptText; }
    void setPrompt(const QString &text) override
    {
        promptText = text;
        record(u"prompt "_s + text);
    }
    QString answer() const override { return answerText; }
    void setAnswer(const QString &text) override
    {
        answerText = text;
        record(u"answer "_s + text);
    }
    void setCorrectPictureVisible(bool visible) override
    {
        correctVisible = visible;
        record(visible ? u"show correct"_s : u"hide correct"_s);
    }
    void setWrongPictureVisible(bool visible) override
    {
        wrongVisible = visible;
        record(visible ? u"show wrong"_s : u"hide wrong"_s);
    }
    void setTimeBar(std::int32_t position) override
    {
        timeBar = position;
        record(u"time bar "_s + QString::number(position));
    }
    void setScoreBar(std::int32_t position) override
    {
        scoreBar = position;
        record(u"score bar "_s + QString::number(position));
    }
    void setScoreText(const QString &text) override
    {
        scoreText = text;
        record(u"score text "_s + text);
    }
    void focusAnswer() override { record(u"focus answer"_s); }
    void setTimerEnabled(bool enabled) override
    {
        timerEnabled = enabled;
        record(enabled ? u"timer on"_s : u"timer off"_s);
    }
    void message(const QString &text) override
    {
        record(u"message "_s + text);
        if (onBox)
            onBox();
    }
    bool askYesNo(const QString &text) override
    {
        record(u"ask "_s + text);
        if (onBox)
            onBox();
        // Whatever the test set beforehand is the user's answer; with the default false, a
        // question box never starts a new game.
        return answerYes;
    }

    // Calls only, without the counters.
    QStringList calls() const
    {
        // section() keeps everything before the first " @". For example, "prompt  @score 7 ticks
        // 13" becomes "prompt " with its trailing space, so an empty text still shows as a call.
        QStringList plain;
        for (const QString &entry : log)
            plain << entry.section(u" @"_s, 0, 0);
        return plain;
    }

private:
    // Reads the counters when the call happens rather than when the test checks them, which shows
    // the order in which the rules change the counters and update the view.
    void record(const QString &call)
    {
        log << call + u" @score "_s + QString::number(drill::Score) + u" ticks "_s +
                   QString::number(drill::Ticks);
    }
};
