// What the drill tells screen readers beyond its widgets' own names: the word to type and the
// result of each answer, spoken while the answer box keeps the focus, and the time in seconds.
#pragma once

#include <QString>
#include <QWidget>

class QProgressBar;

namespace accessibility {

// Installs the accessible interfaces of this file; call before the window's widgets exist.
void installInterfaces();

// The time bar's value for assistive technology, "12초 / 20초".
QString secondsText(int seconds, int total);

// Makes `bar` the time bar, a value in seconds from 0 to `total` for a screen reader; the window
// tells which of its bars that is, once the bar exists.
void markTimeBar(QProgressBar *bar, int total);

// Gives a screen reader the time bar's true time: the bar itself stops at its maximum half-way
// through a game.
void setElapsedSeconds(QProgressBar *bar, int seconds);

// What a screen reader says after an event, as the rules left the window: the result and score
// of a judged answer (when there was one) and then the word shown.
QString spokenFeedback(bool judged, bool right, const QString &score, const QString &word);

// An object that screen readers speak whenever it appears: Orca drops name changes of labels and
// cannot speak those of the focused answer box, but it speaks a notification that is shown.
// It draws nothing and takes no input or focus.
class Announcement : public QWidget
{
    Q_OBJECT

public:
    explicit Announcement(QWidget *parent);

    void announce(const QString &text);
};

// Collects what the rules change in one event and announces it once the event is handled, so
// that it follows the focus moving to the answer box instead of being cut off by it.
class SpokenFeedback : public QObject
{
    Q_OBJECT

public:
    explicit SpokenFeedback(QWidget *window);

    void wordShown(const QString &word);
    void answerJudged(bool right);
    void scoreShown(const QString &score);

private:
    void schedule();
    void flush();

    Announcement *m_announcement;
    bool m_pending = false;
    bool m_wordPending = false;
    bool m_judged = false;
    bool m_right = false;
    QString m_word;
    QString m_score;
};

} // namespace accessibility
