// What the program does with a failure that escapes one of its event handlers: the rest of that
// handler is skipped, the error box shows the failure, and the event loop goes on.
#pragma once

#include <QString>

#include <exception>
#include <utility>

// The text of the error box: a "." is added when the last character sorts after ".".
QString failureBoxText(const QString &failure);

// The error box: the application title, the error icon, one OK button and the failure's text.
// Returns once it is dismissed.
void showFailure(const QString &failure) noexcept;
void showFailure(std::exception_ptr failure) noexcept;

// Runs one handler. A failure it throws is shown before control goes back to Qt: Qt is built
// without exception cleanup, so nothing may unwind through its frames. Returns whether the
// handler ran to its end.
template <typename Handler> bool runHandler(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        showFailure(std::current_exception());
        return false;
    }
}
