// Handlers bound to events by the names a stored layout gives them, and the layout's own
// settings that the form reads.
#pragma once

#include <QMetaMethod>
#include <QString>
#include <QVariant>

class QObject;

// The slot of `form` called `handler`; throws, naming the handler, when the form has none.
QMetaMethod layoutHandler(const QObject &form, const QString &handler,
                          const char *parameters = "()");

// Connects the sender's signal to the form's handler of that name.
void bindLayoutHandler(QObject &sender, const char *signal, QObject &form, const QString &handler);

// Calls the form's handler of that name at once, for the form's own creation.
void runLayoutHandler(QObject &form, const QString &handler);

// The form's setting `name` from its layout; throws, naming it, when the layout has none.
QVariant layoutProperty(const QObject &form, const char *name);

// Turns the warnings that Qt gives for connections by name to a slot that does not exist into
// a failure naming it, while this object lives (uic binds a layout's connections that way).
class LayoutConnectionCheck
{
public:
    LayoutConnectionCheck();
    ~LayoutConnectionCheck();
    LayoutConnectionCheck(const LayoutConnectionCheck &) = delete;
    LayoutConnectionCheck &operator=(const LayoutConnectionCheck &) = delete;

    // Throws if a connection failed since the check began.
    void verify() const;
};
