// PictureBox: where the picture goes, how it is drawn, when it is decoded, and what a broken
// picture does to the program.
#include "application.h"
#include "bytes.h"
#include "errorboxes.h"
#include "failure.h"
#include "picturebox.h"
#include "testmain.h"

#include <QPainter>
#include <QTest>

#include <set>
#include <stdexcept>

namespace {

// Header fine, scan unusable: the frame claims progressive coding.
QByteArray undecodable()
{
    // Picture 2 has a valid header, and its scan only becomes unusable once the marker is
    // relabelled.
    QByteArray d = readFile(":/pictures/picture2.jpg");
    // indexOf finds the first 0xFF 0xC0 pair, and the replacement has the same length, so every
    // later offset in the file stays where it was.
    return d.replace(d.indexOf(QByteArray("\xFF\xC0", 2)), 2, QByteArray("\xFF\xC2", 2));
}

// Tests that check the uncovered area compare grabbed pixels with exactly this colour.
const QColor background(0x12, 0x34, 0x56);

// A plain parent with a known background colour, and one box in it.
struct Scene
{
    // Declared before box, so parent already exists when box's initializer passes &parent; parent
    // then owns the box and deletes it.
    QWidget parent;
    PictureBox *box = new PictureBox(&parent);
    explicit Scene(QSize size)
    {
        // The extra 20 pixels give a 10-pixel margin on every side, matching the box's offset of
        // (10, 10) below.
        parent.resize(size + QSize(20, 20));
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, background);
        parent.setPalette(palette);
        // Without this the parent would not paint its Window colour, and uncovered parts of the
        // box would not show the background.
        parent.setAutoFillBackground(true);
        box->setGeometry(QRect(QPoint(10, 10), size));
    }
    QImage boxArea()
    {
        // grab renders the parent with its children; copy crops to the box's geometry in parent
        // coordinates. Converting to RGB32 matches the format of the expected images compared with
        // QCOMPARE.
        return parent.grab().toImage().copy(box->geometry()).convertToFormat(QImage::Format_RGB32);
    }
};

// Source pixel nearest to the centre of destination pixel d, or both candidates when the
// centre falls exactly on the edge between two source pixels.
std::set<int> nearestSources(int d, int sourceLength, int destLength)
{
    // The centre of destination pixel d lies at (d + 0.5) / destLength of the way across, which is
    // num / den in source pixels. Example: source 4, dest 2, d 0 gives 4 / 4 = 1 with no
    // remainder, an exact edge, so the set is {0, 1}.
    const int num = (2 * d + 1) * sourceLength, den = 2 * destLength;
    std::set<int> s{num / den};
    // num is never zero, so an exact edge at source 0 cannot occur; the check keeps the candidate
    // from going below zero.
    if (num % den == 0 && num / den > 0)
        s.insert(num / den - 1);
    return s;
}

} // namespace

// Each slot builds a box or a PictureBox call directly and checks geometry, grabbed pixels, decode
// counts or error boxes.
class PictureBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void fitRectPlacesThePictureAsTheBoxSays_data();
    void fitRectPlacesThePictureAsTheBoxSays();
    void shippedPicturesAreDrawnIntoTheirFittedRect_data();
    void shippedPicturesAreDrawnIntoTheirFittedRect();
    void uncoveredPartOfTheBoxShowsTheParent();
    void drawingTakesTheNearestSourcePixel_data();
    void drawingTakesTheNearestSourcePixel();
    void pictureIsDecodedOnItsFirstPaintOnly();
    void badSourceThrowsAndKeepsThePicture();
    void undecodablePictureShowsOneErrorBoxAndNothingElse();
    void designerPropertiesSetTheBox();
};

void PictureBoxTest::fitRectPlacesThePictureAsTheBoxSays_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QRect>("expected");

    const QSize tall(240, 320), small(120, 150);
    // 105 / 320 is the smaller scale, so the height is 105 and the width is 240 * 105 / 320 =
    // 78.75, cut to 78.
    QTest::newRow("proportional, height-bound, width truncated")
        << tall << QSize(121, 105) << true << true << false << QRect(0, 0, 78, 105);
    // 100 / 240 is the smaller scale, so the height is 320 * 100 / 240 = 133.3, cut to 133.
    QTest::newRow("proportional, width-bound, height truncated")
        << tall << QSize(100, 400) << true << true << false << QRect(0, 0, 100, 133);
    // (121 - 78) / 2 = 21.5 becomes x = 21, so the odd spare column is on the right.
    QTest::newRow("proportional, centred")
        << tall << QSize(121, 105) << true << true << true << QRect(21, 0, 78, 105);
    // The scales are 2.5 across and 2 down; the smaller one enlarges 120 x 150 to 240 x 300.
    QTest::newRow("proportional, enlarged")
        << small << QSize(300, 300) << true << true << false << QRect(0, 0, 240, 300);
    QTest::newRow("stretch fills the box")
        << small << QSize(105, 105) << true << false << false << QRect(0, 0, 105, 105);
    // Without stretch the picture keeps its own size, even when it is larger than the box.
    QTest::newRow("natural size") << small << QSize(105, 105) << false << false << false
                                  << QRect(0, 0, 120, 150);
    // Without stretch, proportional changes nothing.
    QTest::newRow("proportional alone keeps natural size")
        << small << QSize(300, 300) << false << true << false << QRect(0, 0, 120, 150);
    // Spare room of 80 and 20 pixels, split evenly: x = 40, y = 10.
    QTest::newRow("natural size centred")
        << small << QSize(200, 170) << false << false << true << QRect(40, 10, 120, 150);
}

void PictureBoxTest::fitRectPlacesThePictureAsTheBoxSays()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(bool, stretch);
    QFETCH(bool, proportional);
    QFETCH(bool, center);
    QFETCH(QRect, expected);
    QCOMPARE(PictureBox::fitRect(picture, box, stretch, proportional, center), expected);
}

void PictureBoxTest::shippedPicturesAreDrawnIntoTheirFittedRect_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("picture1") << ":/pictures/picture1.jpg" << QSize(121, 105) << true
                              << QRect(0, 0, 78, 105);
    QTest::newRow("picture2") << ":/pictures/picture2.jpg" << QSize(105, 105) << false
                              << QRect(0, 0, 105, 105);
}

void PictureBoxTest::shippedPicturesAreDrawnIntoTheirFittedRect()
{
    QFETCH(QString, source);
    QFETCH(QSize, box);
    QFETCH(bool, proportional);
    QFETCH(QRect, expected);
    Scene scene(box);
    scene.box->setSource(source);
    scene.box->setStretch(true);
    scene.box->setProportional(proportional);
    // pictureRect gives the same answer as fitRect for the box's own properties.
    QCOMPARE(scene.box->pictureRect(), expected);

    // What is on screen: the picture drawn into the rectangle, the parent everywhere else.
    const QImage shown = scene.boxArea();
    // The expected image is drawn with the same drawNearest, so this test checks placement and
    // that nothing else is painted; drawingTakesTheNearestSourcePixel checks the scaling itself.
    QImage expectedImage(box, QImage::Format_RGB32);
    expectedImage.fill(background);
    QPainter painter(&expectedImage);
    PictureBox::drawNearest(painter, expected, scene.box->picture()->bitmap());
    painter.end();
    QCOMPARE(shown, expectedImage);
}

void PictureBoxTest::uncoveredPartOfTheBoxShowsTheParent()
{
    Scene scene(QSize(121, 105));
    scene.box->setSource(":/pictures/picture1.jpg");
    scene.box->setStretch(true);
    scene.box->setProportional(true);
    QPalette own = scene.box->palette(); // would show if the box filled its background
    own.setColor(QPalette::Window, Qt::red);
    scene.box->setPalette(own);
    const QImage shown = scene.boxArea();
    // Counts columns left of the fitted width (78) that hold at least one pixel differing from the
    // parent's colour.
    int pictureColumns = 0;
    for (int x = 0; x < shown.width(); ++x) {
        bool allBackground = true;
        for (int y = 0; y < shown.height(); ++y)
            allBackground &= shown.pixelColor(x, y) == background;
        if (x >= 78)
            QVERIFY2(allBackground, qPrintable(QString("column %1 painted").arg(x)));
        else
            pictureColumns += !allBackground;
    }
    QCOMPARE(pictureColumns, 78);
}

void PictureBoxTest::drawingTakesTheNearestSourcePixel_data()
{
    QTest::addColumn<QSize>("target");
    for (QSize s : {QSize(4, 4), QSize(13, 13), QSize(16, 8), QSize(7, 2), QSize(3, 3), QSize(1, 5),
                    QSize(10, 31)})
        QTest::addRow("%dx%d", s.width(), s.height()) << s;
}

// Each drawn pixel is the source pixel under its centre: no blending, no new colours.
void PictureBoxTest::drawingTakesTheNearestSourcePixel()
{
    QFETCH(QSize, target);
    // Red follows x and blue follows y, and green alternates with x + y, so neighbouring pixels
    // differ in every channel and a blend cannot pass as a source pixel.
    QImage source(4, 4, QImage::Format_RGB888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgb(40 + 60 * x, (x + y) % 2 ? 230 : 10, 30 + 70 * y));

    // The offset rectangle inside a larger image leaves white margins on all sides, where any
    // stray drawing would show.
    const QRect rect(QPoint(2, 3), target);
    QImage out(target + QSize(5, 6), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true); // must be overridden
    PictureBox::drawNearest(painter, rect, source);
    painter.end();

    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb got = out.pixel(x, y);
            if (!rect.contains(x, y)) {
                QCOMPARE(got, qRgb(255, 255, 255));
                continue;
            }
            bool ok = false;
            // Any combination of candidates on both axes passes, so either choice at an exact edge
            // is accepted. Example: 3 from 4, d = 1 gives 12 / 6 = 2 exactly, so columns 1 and 2
            // both qualify.
            for (int sx : nearestSources(x - rect.x(), 4, target.width()))
                for (int sy : nearestSources(y - rect.y(), 4, target.height()))
                    ok |= source.pixel(sx, sy) == got;
            QVERIFY2(ok, qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
        }
}

void PictureBoxTest::pictureIsDecodedOnItsFirstPaintOnly()
{
    QWidget window;
    window.resize(300, 400);
    auto *box = new PictureBox(&window);
    box->setGeometry(0, 0, 240, 320);
    box->setSource(":/pictures/picture1.jpg");
    // Hidden before the window is shown, so the box never gets a paint event.
    box->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Flushes any paint events still pending, so a decode caused by them would show in the count
    // below.
    QCoreApplication::processEvents();
    QCOMPARE(box->picture()->decodeCount(), 0); // hidden: never painted

    box->show();
    // QTRY because the paint after show() arrives through the event loop.
    QTRY_COMPARE(box->picture()->decodeCount(), 1);
    for (int i = 0; i < 3; ++i) {
        // repaint and grab each paint again; the count stays at 1 because the bitmap is kept.
        box->repaint();
        box->grab();
    }
    QCOMPARE(box->picture()->decodeCount(), 1);
}

void PictureBoxTest::badSourceThrowsAndKeepsThePicture()
{
    PictureBox box;
    box.setSource(":/pictures/picture2.jpg");
    Picture *before = box.picture();
    // Both failing calls must throw before anything is replaced, so the old picture, its source
    // and its undecoded state remain.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, box.setSource(":/pictures/missing.jpg"));
    QVERIFY_THROWS_EXCEPTION(jpeg::Error, box.setJpegData("GIF89a, not a JPEG"));
    QCOMPARE(box.picture(), before);
    QCOMPARE(box.source(), QString(":/pictures/picture2.jpg"));
    QCOMPARE(box.picture()->decodeCount(), 0);
}

void PictureBoxTest::undecodablePictureShowsOneErrorBoxAndNothingElse()
{
    ErrorBoxRecorder errorBoxes;
    Scene scene(QSize(105, 105));
    // Accepted because only the header is read here; the failure comes at the first paint.
    scene.box->setJpegData(undecodable());
    scene.box->setStretch(true);
    scene.parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.parent));
    // Waits for the first paint's decode failure to arrive as an error box shown through
    // DrillApplication.
    QTRY_COMPARE(errorBoxes.texts().size(), 1);
    const QString failure = scene.box->picture()->failure();
    // Both wordings of libjpeg's message contain "progressive".
    QVERIFY2(failure.contains("progressive"), qPrintable(failure));
    QCOMPARE(errorBoxes.texts()[0], failureBoxText(failure));

    // Later paints neither retry nor report again, and leave the parent showing.
    const QImage shown = scene.boxArea();
    for (int i = 0; i < 3; ++i)
        scene.box->repaint();
    // Gives any queued error box time to appear before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(errorBoxes.texts().size(), 1);
    QCOMPARE(scene.box->picture()->decodeCount(), 1);
    QImage plain(shown.size(), QImage::Format_RGB32);
    plain.fill(background);
    QCOMPARE(shown, plain);
}

// What uic generates for a promoted widget: construct with a parent, then set properties.
void PictureBoxTest::designerPropertiesSetTheBox()
{
    QWidget parent;
    QWidget *w = new PictureBox(&parent);
    // setProperty returns true only for a property the class declares, so each check also proves
    // the property exists.
    QVERIFY(w->setProperty("proportional", true));
    QVERIFY(w->setProperty("stretch", true));
    QVERIFY(w->setProperty("center", true));
    // source is set after the flags, the same order as the other properties.
    QVERIFY(w->setProperty("source", QString(":/pictures/picture2.jpg")));
    auto *box = qobject_cast<PictureBox *>(w);
    QVERIFY(box->proportional() && box->stretch() && box->center());
    QCOMPARE(box->picture()->size(), QSize(120, 150));
    // The size hint comes from the header alone, with no decode.
    QCOMPARE(box->sizeHint(), QSize(120, 150));
}

// The program's own application object, which shows failures from events in an error box.
DRILL_TEST_MAIN(DrillApplication, PictureBoxTest)

#include "tst_picturebox.moc"
