/*
 * Gives the drill Qt's built-in Windows style through a proxy, changing only how dialog buttons
 * are laid out and passing every other hint on unchanged.
 */
#include "classicstyle.h"

#include <QDialogButtonBox>

ClassicStyle::ClassicStyle() : QProxyStyle(QStringLiteral("Windows")) {}

int ClassicStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    // GNOME's platform theme would put No before Yes.
    if (hint == SH_DialogButtonLayout)
        return QDialogButtonBox::WinLayout;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
