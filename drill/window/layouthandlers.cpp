/*
 * Resolves the handler names a layout gives to slots of the form through Qt's meta-object system,
 * then either connects a sender's signal to that slot or calls it directly. It also reads settings
 * the form must have. Any missing piece throws std::runtime_error with a message that names it,
 * rather than failing quietly. For as long as it lives, LayoutConnectionCheck installs a message
 * handler that collects QObject::connect warnings so that verify can turn them into a throw. The
 * collected warnings and the handler it replaced are file-level state shared by every check.
 */
#include "layouthandlers.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <stdexcept>

namespace {

QtMessageHandler previousHandler = nullptr;
QStringList failedConnections;

void recordFailedConnection(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    // Only connect warnings are kept; every other message goes on to the handler that was
    // installed before this one.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QObject::connect")))
        failedConnections.append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

QMetaMethod layoutHandler(const QObject &form, const QString &handler, const char *parameters)
{
    const QMetaObject *meta = form.metaObject();
    const QByteArray signature =
        QMetaObject::normalizedSignature(QByteArray(handler.toLatin1() + parameters).constData());
    const int index = meta->indexOfSlot(signature.constData());
    if (handler.isEmpty() || index < 0)
        fail(QStringLiteral("The layout names the handler \"%1\", which %2 does not have")
                 .arg(handler, QLatin1String(meta->className())));
    return meta->method(index);
}

void bindLayoutHandler(QObject &sender, const char *signal, QObject &form, const QString &handler)
{
    const QMetaObject *meta = sender.metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signal).constData());
    if (index < 0)
        fail(QStringLiteral("%1 has no event %2").arg(sender.objectName(), QLatin1String(signal)));
    // The slot is looked up with an empty parameter list, and any signal can drive such a slot
    // because Qt drops the signal's extra arguments.
    if (!QObject::connect(&sender, meta->method(index), &form, layoutHandler(form, handler)))
        fail(QStringLiteral("The handler \"%1\" cannot take the event %2 of %3")
                 .arg(handler, QLatin1String(signal), sender.objectName()));
}

void runLayoutHandler(QObject &form, const QString &handler)
{
    // A direct connection runs the slot on this thread, so the handler has finished before this
    // returns.
    if (!layoutHandler(form, handler).invoke(&form, Qt::DirectConnection))
        fail(QStringLiteral("The handler \"%1\" could not be called").arg(handler));
}

QVariant layoutProperty(const QObject &form, const char *name)
{
    QVariant value = form.property(name);
    if (!value.isValid())
        fail(QStringLiteral("The layout of %1 has no property \"%2\"")
                 .arg(QLatin1String(form.metaObject()->className()), QLatin1String(name)));
    return value;
}

LayoutConnectionCheck::LayoutConnectionCheck()
{
    // Clearing the list here makes verify report only the warnings raised since this check began.
    failedConnections.clear();
    previousHandler = qInstallMessageHandler(recordFailedConnection);
}

LayoutConnectionCheck::~LayoutConnectionCheck()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

void LayoutConnectionCheck::verify() const
{
    if (!failedConnections.isEmpty())
        fail(QStringLiteral("The layout binds a handler that does not exist (%1)")
                 .arg(failedConnections.join(QLatin1String("; "))));
}
