// Where the end-of-game boxes place themselves, with the window frame that a window manager
// reports played by the test: the offscreen platform frames nothing itself.
#include "centredbox.h"
#include "classicapplication.h"
#include "testmain.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace {

// The frame of a classic window manager: 4-pixel sides and a 23-pixel title bar.
const QMargins ClassicFrame(4, 23, 4, 4);

// A box whose window manager reports `reported` as its frame once the box is mapped, and no
// frame before.
class FramedBox : public CentredBox
{
public:
    explicit FramedBox(const QMargins &likelyFrame)
        : CentredBox(QMessageBox::Information, u"Information"_s, u"집이나 갈래?! 재도전?"_s,
                     likelyFrame)
    {
        addButton(u"&Yes"_s, QMessageBox::YesRole);
        addButton(u"&No"_s, QMessageBox::NoRole);
    }

    QMargins reported;

protected:
    QMargins windowFrame() const override
    {
        return windowHandle()->isExposed() ? reported : QMargins();
    }
};

// Whether the box with `frame` around it has its centre at the screen's.
bool centredWith(const QWidget &box, const QMargins &frame)
{
    const QPoint offset =
        box.geometry().marginsAdded(frame).center() - box.screen()->availableGeometry().center();
    return offset.manhattanLength() <= 1;
}

// Shows the box and lets the window manager map, frame and activate it.
bool showFramed(FramedBox &box)
{
    box.show();
    box.activateWindow();
    return QTest::qWaitForWindowActive(&box);
}

} // namespace

class CentredBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void boxIsPlacedByTheFrameItExpectsBeforeItIsFramed()
    {
        FramedBox box(ClassicFrame);
        box.reported = ClassicFrame;
        box.show();
        const QPoint placed = box.pos();
        QVERIFY(centredWith(box, ClassicFrame));
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // The frame came as expected, so the box had no reason to move.
        QCOMPARE(box.pos(), placed);
        QCOMPARE(box.frame(), ClassicFrame);
    }

    void boxFollowsTheFrameItGets_data()
    {
        QTest::addColumn<QMargins>("expected");
        QTest::addColumn<QMargins>("got");
        QTest::newRow("none expected, classic frame") << QMargins() << ClassicFrame;
        QTest::newRow("classic frame expected, none") << ClassicFrame << QMargins();
        QTest::newRow("a wider frame") << ClassicFrame << QMargins(8, 30, 8, 8);
    }

    void boxFollowsTheFrameItGets()
    {
        QFETCH(QMargins, expected);
        QFETCH(QMargins, got);
        FramedBox box(expected);
        box.reported = got;
        QVERIFY(showFramed(box));
        QVERIFY(centredWith(box, got));
        QCOMPARE(box.frame(), got);
    }

    void frameWithNegativeSidesIsIgnored()
    {
        FramedBox box(ClassicFrame);
        // What a window manager reports while it still builds the frame, before it knows the
        // box's size.
        box.reported = QMargins(-150, -40, 0, 0);
        QVERIFY(showFramed(box));
        QVERIFY(centredWith(box, ClassicFrame));
        QCOMPARE(box.frame(), ClassicFrame);
    }

    void boxDraggedByTheUserStaysWhereItIsPut()
    {
        FramedBox box(ClassicFrame);
        box.reported = ClassicFrame;
        QVERIFY(showFramed(box));
        const QPoint dropped = box.pos() + QPoint(-120, 75);
        box.move(dropped);
        QCoreApplication::processEvents();
        QCOMPARE(box.pos(), dropped);
    }
};

DRILL_TEST_MAIN(ClassicApplication, CentredBoxTest)

#include "tst_centredbox.moc"
