// A fresh drill window for the widget tests.
#pragma once

#include "rules.h"
#include "tform2.h"

#include <memory>

// The window shown and asked to be active, with the counters as a new program has them. The
// caller waits for it to become active (QTest::qWaitForWindowActive).
inline std::unique_ptr<TForm2> openDrillWindow()
{
    drill::Score = 0;
    drill::Ticks = 0;
    auto form = std::make_unique<TForm2>(QStringLiteral("hangul-drill"));
    form->show();
    form->activateWindow();
    return form;
}
