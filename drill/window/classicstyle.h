#pragma once

#include <QProxyStyle>

// The classic, unthemed look of the drill: Qt's built-in Windows style, with the buttons of
// its boxes in the classic order (Yes before No) whatever order the desktop prefers.
class ClassicStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ClassicStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
