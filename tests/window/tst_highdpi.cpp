#include "classicapplication.h"
#include "drillwindow.h"
#include "picturebox.h"
#include "rules.h"
#include "testmain.h"
#include "tform2.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal Ratio = 2;

QRect onDevice(const QRect &logical)
{
    return {logical.topLeft() * Ratio, logical.size() * Ratio};
}

// Whether `pixel` is a pixel of `bitmap` near where nearest-neighbour sampling of the bitmap
// into a target of `size` takes the target's pixel x, y from: one source pixel either way
// allows for rounding, no other colour passes.
bool sampledFrom(const QImage &bitmap, QSize size, int x, int y, QRgb pixel)
{
    const int sx = (2 * x + 1) * bitmap.width() / (2 * size.width());
    const int sy = (2 * y + 1) * bitmap.height() / (2 * size.height());
    for (int v = std::max(sy - 1, 0); v <= std::min(sy + 1, bitmap.height() - 1); ++v)
        for (int u = std::max(sx - 1, 0); u <= std::min(sx + 1, bitmap.width() - 1); ++u)
            if (bitmap.pixel(u, v) == pixel)
                return true;
    return false;
}

} // namespace

// The window on a screen with a device pixel ratio of 2 (a desktop scale of 200 %).
class HighDpiTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm2> form;

private slots:
    void init()
    {
        form = openDrillWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void windowGrowsWithTheDevicePixelRatio()
    {
        // Qt scales the whole window by the screen's device pixel ratio: on Qt, this is where
        // scaling for the screen's resolution lives. The layout keeps its designed pixels as
        // logical ones, and the text-height rule stays out of it.
        QCOMPARE(form->devicePixelRatio(), Ratio);
        QCOMPARE(form->size(), QSize(419, 266));
        QCOMPARE(form->grab().toImage().size(), QSize(838, 532));
        QCOMPARE(form->Button1->geometry(), QRect(296, 48, 75, 25));
        QCOMPARE(form->Edit1->geometry(), QRect(104, 136, 121, 21));
        QCOMPARE(form->ProgressBar2->geometry(), QRect(8, 32, 257, 17));
        QCOMPARE(form->Label1->pos(), QPoint(64, 56));
        QCOMPARE(form->Label1->height(), 13);
        QCOMPARE(form->Button1->grab().toImage().size(), QSize(150, 50));
        auto *scroll = form->findChild<QScrollArea *>();
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    void picturesAreFittedAndDrawnAtDeviceResolution_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("shown");
        QTest::addColumn<QRect>("background");
        QTest::newRow("puppy, aspect kept")
            << true << u"Image1"_s << QRect(272, 112, 78, 105) << QRect(350, 112, 43, 105);
        QTest::newRow("portrait, squashed")
            << false << u"Image2"_s << QRect(272, 120, 105, 105) << QRect();
    }

    void picturesAreFittedAndDrawnAtDeviceResolution()
    {
        QFETCH(bool, right);
        QFETCH(QString, name);
        QFETCH(QRect, shown);
        QFETCH(QRect, background);
        form->Button1Click();
        form->setAnswer(right ? form->prompt() : u"틀림"_s);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        auto *box = form->findChild<PictureBox *>(name);
        QVERIFY(box->isVisible());
        QCOMPARE(
            QRect(box->mapTo(form.get(), box->pictureRect().topLeft()), box->pictureRect().size()),
            shown);

        const QImage shot = form->grab().toImage();
        const QImage &bitmap = box->picture()->bitmap();
        const QRect device = onDevice(shown);
        int unsampled = 0;
        int uneven = 0;
        for (int y = 0; y < device.height(); ++y) {
            for (int x = 0; x < device.width(); ++x) {
                const QRgb pixel = shot.pixel(device.x() + x, device.y() + y);
                unsampled += !sampledFrom(bitmap, device.size(), x, y, pixel);
                // A copy fitted at logical size and doubled would repeat each of its pixels in
                // a 2 x 2 block.
                if (x % 2 == 1 && y % 2 == 1)
                    uneven += pixel != shot.pixel(device.x() + x - 1, device.y() + y - 1);
            }
        }
        QCOMPARE(unsampled, 0);
        QVERIFY2(uneven > device.width() * device.height() / 8,
                 qPrintable(QString::number(uneven)));

        const QColor face = form->palette().color(QPalette::Window);
        const QRect beside = onDevice(background);
        for (int y = beside.top(); y <= beside.bottom(); ++y)
            for (int x = beside.left(); x <= beside.right(); ++x)
                QCOMPARE(shot.pixelColor(x, y), face);
    }
};

namespace {

std::optional<int> needTheRatio(int, char **)
{
    if (!qFuzzyCompare(qApp->devicePixelRatio(), Ratio)) {
        qWarning("Run with QT_SCALE_FACTOR=2: the device pixel ratio is %g",
                 qApp->devicePixelRatio());
        return 1;
    }
    return std::nullopt;
}

} // namespace

DRILL_TEST_MAIN(ClassicApplication, HighDpiTest, {.beforeTests = needTheRatio})

#include "tst_highdpi.moc"
