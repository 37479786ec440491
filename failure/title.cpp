/*
 * Derives the program's title from the executable's path; for example "/opt/x/HANGUL.DRILL.BIN"
 * gives "Hangul", and the no-argument form uses Qt's own path.
 */
#include "title.h"

#include <QCoreApplication>

QString applicationTitle(const QString &executablePath)
{
    QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle()
{
    return applicationTitle(QCoreApplication::applicationFilePath());
}
