#include "drillprogressbar.h"

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <algorithm>

namespace {
// Gap between two blocks of a segmented bar, and the width of its sunken border.
constexpr int BlockGap = 2;
constexpr int Border = 1;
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

void DrillProgressBar::paintEvent(QPaintEvent *event)
{
    if (m_smooth) {
        QProgressBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);

    const QRect inner = rect().adjusted(Border + 1, Border + 1, -Border - 1, -Border - 1);
    const int span = maximum() - minimum();
    if (span <= 0 || inner.isEmpty())
        return;
    const int filled = inner.width() * (value() - minimum()) / span;
    // Blocks two thirds as wide as the bar is high, as the classic control draws them.
    const int blockWidth = std::max(1, inner.height() * 2 / 3);
    painter.setClipRect(inner);
    const QColor colour = palette().color(QPalette::Highlight);
    for (int x = 0; x < filled; x += blockWidth + BlockGap)
        painter.fillRect(inner.left() + x, inner.top(), blockWidth, inner.height(), colour);
}
