#pragma once

#include <QMargins>
#include <QMessageBox>

// A modal box centred on the screen's available area by its outer frame. Qt places a parentless
// box before it is mapped, from a frame it guesses, which leaves it 10 to 40 pixels off on X11.
// This box asks for its place itself, from the frame it expects, and as it first shows, framed,
// places itself again from the frame it got: by half the difference, which is nothing once a
// box has been framed before.
class CentredBox : public QMessageBox
{
public:
    CentredBox(Icon icon, const QString &title, const QString &text, const QMargins &likelyFrame);

    // The frame the box was last shown with.
    QMargins frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The frame the window system reports around the box now.
    virtual QMargins windowFrame() const;

private:
    void followFrame();
    void centre();

    QMargins m_frame;
    bool m_watching = false;
    bool m_exposed = false;
    bool m_settled = false;
};
