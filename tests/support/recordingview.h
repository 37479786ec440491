// The DrillView of the rules' tests: it keeps the last value of everything, and logs each call
// with the counters as they stood at that moment.
#pragma once

#include "rules.h"

#include <QStringList>

#include <functional>

class RecordingView : public drill::DrillView
{
public:
    QString promptText = QStringLiteral("Label1");
    QString answerText;
    bool correctVisible = false;
    bool wrongVisible = false;
    int timeBar = 0;
    int scoreBar = 0;
    QString scoreText = QStringLiteral("Label3");
    bool timerEnabled = false;
    bool answerYes = false;
    int messages = 0;
    int questions = 0;
    // Off for a run of thousands of games, where the log would only grow.
    bool logging = true;
    QStringList log;
    // Called when a box opens, before it is answered.
    std::function<void()> onBox;

    QString prompt() const override { return promptText; }
    void setPrompt(const QString &text) override
    {
        promptText = text;
        record("prompt ", text);
    }
    QString answer() const override { return answerText; }
    void setAnswer(const QString &text) override
    {
        answerText = text;
        record("answer ", text);
    }
    void setCorrectPictureVisible(bool visible) override
    {
        correctVisible = visible;
        record(visible ? "show correct" : "hide correct");
    }
    void setWrongPictureVisible(bool visible) override
    {
        wrongVisible = visible;
        record(visible ? "show wrong" : "hide wrong");
    }
    void setTimeBar(std::int32_t position) override
    {
        timeBar = position;
        record("time bar ", position);
    }
    void setScoreBar(std::int32_t position) override
    {
        scoreBar = position;
        record("score bar ", position);
    }
    void setScoreText(const QString &text) override
    {
        scoreText = text;
        record("score text ", text);
    }
    void focusAnswer() override { record("focus answer"); }
    void setTimerEnabled(bool enabled) override
    {
        timerEnabled = enabled;
        record(enabled ? "timer on" : "timer off");
    }
    void message(const QString &text) override
    {
        ++messages;
        record("message ", text);
        if (onBox)
            onBox();
    }
    bool askYesNo(const QString &text) override
    {
        ++questions;
        record("ask ", text);
        if (onBox)
            onBox();
        return answerYes;
    }

    // Calls only, without the counters.
    QStringList calls() const
    {
        QStringList plain;
        for (const QString &entry : log)
            plain << entry.section(QStringLiteral(" @"), 0, 0);
        return plain;
    }

private:
    // Nothing is made with the log off: a soak run calls this millions of times.
    void record(const char *call, const QString &value = QString())
    {
        if (!logging)
            return;
        log << QLatin1String(call) + value + QStringLiteral(" @score ") +
                   QString::number(drill::Score) + QStringLiteral(" ticks ") +
                   QString::number(drill::Ticks);
    }
    void record(const char *call, std::int32_t value)
    {
        if (logging)
            record(call, QString::number(value));
    }
};
