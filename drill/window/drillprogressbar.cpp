#include "drillprogressbar.h"

#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

namespace {
// Width of the sunken border, the blank margin inside it, and the gap between two blocks of a
// segmented bar.
constexpr int Border = 1;
constexpr int Margin = 1;
constexpr int BlockGap = 2;
} // namespace

DrillProgressBar::DrillProgressBar(QWidget *parent) : QProgressBar(parent) {}

void DrillProgressBar::setSmooth(bool smooth)
{
    m_smooth = smooth;
    update();
}

void DrillProgressBar::setPosition(int position)
{
    setValue(std::clamp(position, minimum(), maximum()));
}

QRect DrillProgressBar::fillArea() const
{
    const int inset = Border + Margin;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void DrillProgressBar::paintEvent(QPaintEvent *)
{
    // Painted here rather than by the style: the style's bar looks different from one Qt
    // release to the next (a continuous fill on one, blocks on another).
    QPainter painter(this);
    const QBrush background = palette().brush(QPalette::Window);
    qDrawShadePanel(&painter, rect(), palette(), true, Border, &background);

    const QRect inner = fillArea();
    const int span = maximum() - minimum();
    if (span <= 0 || inner.isEmpty())
        return;
    const int filled = inner.width() * (value() - minimum()) / span;
    const QColor colour = palette().color(QPalette::Highlight);
    if (m_smooth) {
        painter.fillRect(inner.left(), inner.top(), filled, inner.height(), colour);
        return;
    }
    // Blocks two thirds as wide as the bar is high, as the classic control draws them.
    const int blockWidth = std::max(1, inner.height() * 2 / 3);
    painter.setClipRect(inner);
    for (int x = 0; x < filled; x += blockWidth + BlockGap)
        painter.fillRect(inner.left() + x, inner.top(), blockWidth, inner.height(), colour);
}
