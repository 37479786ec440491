/*
 * Paints a DrillProgressBar at the drill window's bar size and checks, column by column, where the
 * palette's highlight colour lands. highlightColumns records each column's count of highlighted
 * rows and its first one, and runs() joins adjacent highlighted columns into [first, last] spans.
 * A smooth bar, as the time bar is, must give one span from column 2. A non-smooth one, the score
 * bar, gives 8-wide blocks with 2-column gaps. Either way a 2-pixel border is left clear on every
 * side. paint hides the text, so only the fill can carry the highlight colour.
 */
#include "classicapplication.h"
#include "drillprogressbar.h"
#include "testmain.h"

#include <QApplication>
#include <QTest>

namespace {

// The bars of the drill window: 257 x 17, range 0 to 10.
constexpr int Width = 257;
constexpr int Height = 17;

// For each column of the bar, how many of its rows show the highlight, and where they start.
struct Column
{
    int rows = 0;
    // -1 marks a column with no highlight found yet; the first matching row sets it.
    int top = -1;
};

QList<Column> highlightColumns(const QImage &image)
{
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    QList<Column> columns(image.width());
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != highlight)
                continue;
            // Only the first highlighted row becomes the top; rows counts every match in the
            // column, whether or not they touch.
            if (columns[x].top < 0)
                columns[x].top = y;
            ++columns[x].rows;
        }
    }
    return columns;
}

// The highlighted runs of columns, as [first, last] pairs.
QList<QPair<int, int>> runs(const QList<Column> &columns)
{
    QList<QPair<int, int>> found;
    for (int x = 0; x < columns.size(); ++x) {
        if (columns[x].rows == 0)
            continue;
        // A column extends the last run only when it comes right after it; any empty column
        // between them starts a new run.
        if (!found.isEmpty() && found.back().second == x - 1)
            found.back().second = x;
        else
            found.append({x, x});
    }
    return found;
}

} // namespace

class ProgressBarTest : public QObject
{
    Q_OBJECT

    QImage paint(bool smooth, int position)
    {
        // A new bar for each call, so no state carries over between cases.
        DrillProgressBar bar;
        bar.setTextVisible(false);
        bar.setRange(0, 10);
        bar.setSmooth(smooth);
        bar.resize(Width, Height);
        bar.setPosition(position);
        return bar.grab().toImage();
    }

private slots:
    void bothBarsFillTheSameThirteenRowsInsideTheirBorder_data()
    {
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<int>("position");
        QTest::newRow("time bar, half") << true << 5;
        QTest::newRow("time bar, full") << true << 10;
        QTest::newRow("score bar, half") << false << 5;
        QTest::newRow("score bar, full") << false << 10;
    }

    void bothBarsFillTheSameThirteenRowsInsideTheirBorder()
    {
        QFETCH(bool, smooth);
        QFETCH(int, position);
        const QList<Column> columns = highlightColumns(paint(smooth, position));
        int filled = 0;
        for (int x = 0; x < columns.size(); ++x) {
            if (columns[x].rows == 0)
                continue;
            ++filled;
            // Height - 4 is 13 rows from row 2: every filled column covers exactly the inside of a
            // 2-pixel border.
            QVERIFY2(columns[x].top == 2 && columns[x].rows == Height - 4,
                     qPrintable(QStringLiteral("column %1: %2 rows from row %3")
                                    .arg(x)
                                    .arg(columns[x].rows)
                                    .arg(columns[x].top)));
            // No fill may reach the two border columns at either side.
            QVERIFY2(x >= 2 && x < Width - 2, qPrintable(QString::number(x)));
        }
        QVERIFY(filled > 0);
    }

    void timeBarIsOneContinuousFillFromTheLeft_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("last");
        // 253 columns inside the border; the fill covers position/10 of them.
        QTest::newRow("1") << 1 << 2 + 25 - 1;
        QTest::newRow("5") << 5 << 2 + 126 - 1;
        QTest::newRow("10") << 10 << Width - 3;
        QTest::newRow("past the end") << 14 << Width - 3;
    }

    void timeBarIsOneContinuousFillFromTheLeft()
    {
        QFETCH(int, position);
        QFETCH(int, last);
        const auto found = runs(highlightColumns(paint(true, position)));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.front().first, 2);
        QCOMPARE(found.front().second, last);
    }

    void scoreBarShowsBlocksWithGaps()
    {
        // With a period of 10 columns, the half bar's 13 blocks run from 2 to 129. The full bar's
        // 26th block starts at 2 + 25 * 10 = 252, so the border cuts it to 3 columns, ending at
        // 254.
        const auto half = runs(highlightColumns(paint(false, 5)));
        const auto full = runs(highlightColumns(paint(false, 10)));
        // Blocks 8 wide (two thirds of the 13 rows) with 2-column gaps, the first at the left.
        QCOMPARE(half.front(), qMakePair(2, 9));
        QCOMPARE(half.at(1), qMakePair(12, 19));
        for (const auto &block : half)
            QCOMPARE(block.second - block.first + 1, 8);
        QCOMPARE(half.size(), 13);
        // Full: blocks up to the right border, the last one cut there.
        QCOMPARE(full.size(), 26);
        QCOMPARE(full.back().second, Width - 3);
    }

    void emptyBarsShowNoFill_data()
    {
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<int>("position");
        QTest::newRow("time bar at 0") << true << 0;
        QTest::newRow("score bar at 0") << false << 0;
        // A negative position draws nothing, the same as 0.
        QTest::newRow("score bar below 0") << false << -3;
    }

    void emptyBarsShowNoFill()
    {
        QFETCH(bool, smooth);
        QFETCH(int, position);
        QVERIFY(runs(highlightColumns(paint(smooth, position))).isEmpty());
    }
};

DRILL_TEST_MAIN(ClassicApplication, ProgressBarTest)
#include "tst_progressbar.moc"
