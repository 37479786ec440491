#pragma once

#include "rules.h"
#include "ui_tform2.h"

#include <QWidget>

class QTimer;
namespace accessibility {
class SpokenFeedback;
}

// The drill window, built from its stored layout. It holds no game state: its handlers pass
// each event to the rules, which act on the window through DrillView.
class TForm2 : public QWidget, public drill::DrillView, public Ui::TForm2
{
    Q_OBJECT

public:
    // The title is the application's: the caption of the message box.
    explicit TForm2(const QString &applicationTitle, QWidget *parent = nullptr);
    ~TForm2() override;

    QTimer *Timer1 = nullptr;

    // drill::DrillView
    QString prompt() const override;
    void setPrompt(const QString &text) override;
    QString answer() const override;
    void setAnswer(const QString &text) override;
    void setCorrectPictureVisible(bool visible) override;
    void setWrongPictureVisible(bool visible) override;
    void setTimeBar(std::int32_t position) override;
    void setScoreBar(std::int32_t position) override;
    void setScoreText(const QString &text) override;
    void focusAnswer() override;
    void setTimerEnabled(bool enabled) override;
    void message(const QString &text) override;
    bool askYesNo(const QString &text) override;

    // Scales every component's place and size by textHeight over the designed text height: for
    // a screen whose resolution gives the window font another text height. A desktop scale
    // (device pixel ratio) never comes here: Qt grows the whole window by it.
    // Throws, naming the property, when the layout lacks TextHeight.
    void scaleComponents(int textHeight);

public slots:
    void FormCreate();
    void Button1Click();
    void Edit1KeyPress(QChar &key);
    void Timer1Timer();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Keeps "Tahoma" as the window font; where it is missing, the first stand-in installed
    // takes its place.
    void chooseWindowFont();
    // Where the window's text is not of the designed height, keeps a stand-in only if it has
    // that height at the designed size, trying the next one otherwise; whether the font changed.
    bool keepStandInOfDesignedHeight();
    // Scrolls the window to whichever component takes the keyboard focus.
    void followKeyboardFocus();
    // The frame the window manager is likely to give a box: the last box's, else this window's.
    QMargins boxFrame() const;
    void setAutoSizeCaption(QLabel *label, const QString &text);
    // The text height the layout was designed for (its TextHeight).
    int designedTextHeight() const;
    // The scrolled area covers the visible components, so scroll bars appear only when one of
    // them lies past the client area.
    void updateClientExtent();
    // What a screen reader is told of each new word and answer; made on first use.
    accessibility::SpokenFeedback *speech();

    QString m_applicationTitle;
    accessibility::SpokenFeedback *m_speech = nullptr;
    QMargins m_boxFrame;
    bool m_fontChosen = false;
    // The layout's font family where a stand-in took its place, else empty.
    QString m_designedFamily;
};

// The one drill window of the program: set as its construction begins, cleared when it goes.
extern TForm2 *Form2;
