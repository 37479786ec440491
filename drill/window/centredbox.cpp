#include "centredbox.h"

#include <QScreen>
#include <QWindow>

CentredBox::CentredBox(Icon icon, const QString &title, const QString &text,
                       const QMargins &likelyFrame)
    : QMessageBox(icon, title, text), m_frame(likelyFrame)
{
    setTextFormat(Qt::PlainText);
}

void CentredBox::showEvent(QShowEvent *event)
{
    // Gives the box its final size first.
    QMessageBox::showEvent(event);
    if (!m_watching && windowHandle()) {
        windowHandle()->installEventFilter(this);
        m_watching = true;
    }
    centre();
}

void CentredBox::moveEvent(QMoveEvent *event)
{
    QMessageBox::moveEvent(event);
    followFrame();
}

bool CentredBox::event(QEvent *event)
{
    const bool handled = QMessageBox::event(event);
    // The window manager activates a box once it has framed and placed it.
    if (event->type() == QEvent::WindowActivate && !m_settled) {
        followFrame();
        m_settled = true;
    }
    return handled;
}

bool CentredBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed() && !m_exposed) {
        m_exposed = true;
        followFrame();
    }
    return QMessageBox::eventFilter(watched, event);
}

QMargins CentredBox::windowFrame() const
{
    return windowHandle()->frameMargins();
}

// Until the box has been placed and activated, every move is Qt's or the window manager's, and
// before it shows, no frame known yet leaves the one expected. After that only a new frame moves
// it again, so the user can still drag it away.
void CentredBox::followFrame()
{
    if (!isVisible() || !windowHandle())
        return;
    const QMargins frame = windowFrame();
    // Measured while the window manager still builds the frame, before it has the box's size, a
    // frame has negative sides; it would put the box's corner where its centre goes.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return;
    if (m_settled && frame == m_frame)
        return;
    if (m_exposed || !frame.isNull())
        m_frame = frame;
    centre();
}

void CentredBox::centre()
{
    QRect outer = QRect(QPoint(), size()).marginsAdded(m_frame);
    outer.moveCenter(screen()->availableGeometry().center());
    const QPoint inner = outer.topLeft() + QPoint(m_frame.left(), m_frame.top());
    // The place of the box itself, not of its frame: it holds whatever frame comes.
    if (geometry().topLeft() != inner)
        setGeometry(QRect(inner, size()));
}
