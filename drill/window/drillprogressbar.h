#pragma once

#include <QProgressBar>

// A progress bar that holds any position within its range, drawn either as one continuous fill
// or as separate blocks with gaps.
class DrillProgressBar : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(bool smooth READ smooth WRITE setSmooth)
    Q_PROPERTY(int step READ step WRITE setStep)

public:
    explicit DrillProgressBar(QWidget *parent = nullptr);

    bool smooth() const { return m_smooth; }
    void setSmooth(bool smooth);
    int step() const { return m_step; }
    void setStep(int step) { m_step = step; }

    // Unlike setValue, a position outside the range shows as an empty or a full bar.
    void setPosition(int position);

    // Where the bar's fill goes: inside the sunken border and a blank margin.
    QRect fillArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_smooth = false;
    int m_step = 10;
};
