#include "failure.h"

#include "title.h"

#include <QMessageBox>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

QString failureBoxText(const QString &failure)
{
    if (!failure.isEmpty() && failure.back() > u'.')
        return failure + u'.';
    return failure;
}

void showFailure(const QString &failure) noexcept
{
    try {
        QMessageBox box(QMessageBox::Critical, applicationTitle(), failureBoxText(failure));
        // A failure's text is shown as it stands, never as markup.
        box.setTextFormat(Qt::PlainText);
        box.addButton(u"OK"_s, QMessageBox::AcceptRole);
        box.exec();
    } catch (...) {
        // Not even the box could be made (out of memory): the console is all that is left.
        std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
    }
}

void showFailure(std::exception_ptr failure) noexcept
{
    QString text = u"Unknown failure"_s;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    showFailure(text);
}
