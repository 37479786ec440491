// The start-up and memory floor the drill is compared with: what the toolkit itself costs to
// put up a window like the drill's, in the same style, font and size, with one Hangul label
// so that the same fonts are loaded.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(u"Windows"_s);

    QWidget window;
    window.setWindowTitle(u"Form2"_s);
    // The font the drill shows: Tahoma, or where it is missing the first of its stand-ins.
    QFont font(u"Tahoma"_s, 8);
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(font.family(), Qt::CaseInsensitive)) {
        for (const QString &standIn : {u"DejaVu Sans"_s, u"NanumGothic"_s}) {
            if (installed.contains(standIn)) {
                font.setFamily(standIn);
                break;
            }
        }
    }
    window.setFont(font);
    window.resize(419, 266);
    QLabel label(u"점수"_s, &window);
    label.move(296, 16);
    window.show();
    return app.exec();
}
