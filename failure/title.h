#pragma once

#include <QString>

// The application title, derived from the executable's path: the folder dropped, the name cut
// at its first ".", the first character kept as it is and the rest in lower case.
QString applicationTitle(const QString &executablePath);

// The running program's title: the caption of the error box and of the message box.
QString applicationTitle();
