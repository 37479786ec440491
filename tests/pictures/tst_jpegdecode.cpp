// The decoder against libjpeg's own djpeg, Picture's decode-once caching, and bad input.
#include <QFile>
#include <QProcess>
#include <QTest>

#include "jpeg.h"
#include "picture.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::span<const unsigned char> spanOf(const QByteArray &b)
{
    return {reinterpret_cast<const unsigned char *>(b.constData()),
            static_cast<std::size_t>(b.size())};
}

QByteArray picture(int n)
{
    return readFile(QString(":/pictures/picture%1.jpg").arg(n));
}

// Offset just past the SOS segment, where the entropy-coded data starts.
qsizetype scanStart(const QByteArray &d)
{
    const qsizetype sos = d.indexOf(QByteArray("\xFF\xDA", 2));
    return sos + 2 +
           (static_cast<unsigned char>(d[sos + 2]) << 8 | static_cast<unsigned char>(d[sos + 3]));
}

QByteArray replacedAt(QByteArray d, qsizetype at, QByteArray with)
{
    return d.replace(at, with.size(), with);
}

// The baseline frame marker turned into a progressive one: the header still reads, but the
// scan's parameters are invalid for progressive coding, so decoding fails.
QByteArray progressiveMislabelled()
{
    QByteArray d = picture(2);
    return replacedAt(d, d.indexOf(QByteArray("\xFF\xC0", 2)), QByteArray("\xFF\xC2", 2));
}

} // namespace

class TestJpegDecode : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void matchesDjpeg_data();
    void matchesDjpeg();
    void pictureDecodesOnce();
    void pictureRemembersFailure();
    void badHeader_data();
    void badHeader();
    void badScan_data();
    void badScan();
    void truncatedScanStillGivesBitmap_data();
    void truncatedScanStillGivesBitmap();
};

void TestJpegDecode::header_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("picture1") << 1 << 240 << 320;
    QTest::newRow("picture2") << 2 << 120 << 150;
}

void TestJpegDecode::header()
{
    QFETCH(int, n);
    QFETCH(int, width);
    QFETCH(int, height);
    const jpeg::Header h = jpeg::readHeader(spanOf(picture(n)));
    QCOMPARE(h.width, width);
    QCOMPARE(h.height, height);
    QVERIFY(!h.greyscale);
    QVERIFY(!h.multiScan);
    QVERIFY(jpeg::readHeader(spanOf(progressiveMislabelled())).multiScan);
}

void TestJpegDecode::matchesDjpeg_data()
{
    header_data();
}

// Same library, same default settings: the pixels must be identical to djpeg's.
void TestJpegDecode::matchesDjpeg()
{
    QFETCH(int, n);
    QFETCH(int, width);
    QFETCH(int, height);
    const QString djpeg = QStringLiteral(DJPEG_EXECUTABLE);
    if (djpeg.isEmpty())
        QFAIL("djpeg was not found when configuring; install libjpeg-turbo-progs");
    QProcess process;
    process.start(djpeg, {"-ppm", QString(PICTURES_DIR "/picture%1.jpg").arg(n)});
    QVERIFY2(process.waitForFinished(), "djpeg did not run");
    QCOMPARE(process.exitCode(), 0);
    const QByteArray ppm = process.readAllStandardOutput();
    const QByteArray head = QString("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1();
    QVERIFY(ppm.startsWith(head));

    const jpeg::Bitmap bitmap = jpeg::decode(spanOf(picture(n)));
    QCOMPARE(bitmap.width, width);
    QCOMPARE(bitmap.height, height);
    QCOMPARE(bitmap.warnings, 0L);
    const QByteArray expected = ppm.mid(head.size());
    QCOMPARE(qsizetype(bitmap.rgb.size()), expected.size());
    QVERIFY(std::equal(bitmap.rgb.begin(), bitmap.rgb.end(),
                       reinterpret_cast<const unsigned char *>(expected.constData())));

    // Picture's QImage holds the same pixels.
    Picture p(picture(n));
    const QImage &image = p.bitmap();
    QCOMPARE(image.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        QVERIFY2(memcmp(image.constScanLine(y), bitmap.rgb.data() + y * width * 3, width * 3) == 0,
                 qPrintable(QString("row %1 differs").arg(y)));
}

void TestJpegDecode::pictureDecodesOnce()
{
    const QByteArray bytes = picture(1);
    Picture p(bytes);
    QCOMPARE(p.decodeCount(), 0);
    QCOMPARE(p.size(), QSize(240, 320));
    const QImage *first = &p.bitmap();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(&p.bitmap(), first);
    QCOMPARE(p.decodeCount(), 1);
    QCOMPARE(p.bytes(), bytes);
}

void TestJpegDecode::pictureRemembersFailure()
{
    Picture p(progressiveMislabelled());
    for (int i = 0; i < 2; ++i) {
        try {
            p.bitmap();
            QFAIL("decoding a broken scan succeeded");
        } catch (const jpeg::Error &e) {
            QVERIFY(QByteArray(e.what()).contains("progressive"));
        }
    }
    QCOMPARE(p.decodeCount(), 1);
}

void TestJpegDecode::badHeader_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("message"); // part of libjpeg's message
    const QByteArray good = picture(1);
    const qsizetype sof = good.indexOf(QByteArray("\xFF\xC0", 2));
    QTest::newRow("empty") << QByteArray() << QByteArray("empty");
    QTest::newRow("first 100 bytes") << good.left(100) << QByteArray("");
    QTest::newRow("SOI only") << good.left(2) << QByteArray("");
    QTest::newRow("cut in the frame header") << good.left(sof + 6) << QByteArray("");
    QTest::newRow("lossless frame marker")
        << replacedAt(good, sof, QByteArray("\xFF\xC3", 2)) << QByteArray("SOF type 0xc3");
    QTest::newRow("frame length too short")
        << replacedAt(good, sof + 2, QByteArray("\x00\x05", 2)) << QByteArray("");
    QTest::newRow("zero width") << replacedAt(good, sof + 7, QByteArray("\x00\x00", 2))
                                << QByteArray("");
    QTest::newRow("PNG signature")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QByteArray("Not a JPEG file");
    QTest::newRow("text") << QByteArray("hello, this is not a picture\n")
                          << QByteArray("Not a JPEG file");
}

void TestJpegDecode::badHeader()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, message);
    for (bool full : {false, true}) {
        try {
            if (full)
                jpeg::decode(spanOf(data));
            else
                jpeg::readHeader(spanOf(data));
            QFAIL("bad data accepted");
        } catch (const jpeg::Error &e) {
            const QByteArray what(e.what());
            QVERIFY(!what.isEmpty());
            QVERIFY2(what.contains(message), what.constData());
        }
    }
    QVERIFY_THROWS_EXCEPTION(jpeg::Error, Picture{data});
}

void TestJpegDecode::badScan_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("message");
    const QByteArray good = picture(1);
    QTest::newRow("scan parameters wrong for the frame")
        << progressiveMislabelled() << QByteArray("Invalid progressive parameters");
    QTest::newRow("unknown marker inside the scan")
        << replacedAt(good, scanStart(good) + 3000, QByteArray("\xFF\x9B", 2))
        << QByteArray("Unsupported marker type 0x9b");
}

// The header is fine, so only the full decode can notice these.
void TestJpegDecode::badScan()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, message);
    jpeg::readHeader(spanOf(data));
    try {
        jpeg::decode(spanOf(data));
        QFAIL("decoded");
    } catch (const jpeg::Error &e) {
        QVERIFY2(QByteArray(e.what()).contains(message), e.what());
    }
}

void TestJpegDecode::truncatedScanStillGivesBitmap_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("goodRows"); // rows that must still equal the intact decode
    QTest::addColumn<bool>("warns");
    const QByteArray good = picture(1);
    const qsizetype scan = scanStart(good);
    // Flip bits without making or breaking a 0xFF, so no marker appears in the scan.
    QByteArray flipped = good;
    for (qsizetype i = scan + 3000; i < scan + 3040; ++i) {
        const char x = static_cast<char>(flipped[i] ^ 0x5A);
        if (flipped[i] != '\xFF' && flipped[i - 1] != '\xFF' && x != '\xFF')
            flipped[i] = x;
    }
    QTest::newRow("header only") << good.left(scan) << 0 << true;
    QTest::newRow("half the file") << good.left(good.size() / 2) << 16 << true;
    QTest::newRow("no EOI") << good.left(good.size() - 2) << 320 << true;
    QTest::newRow("flipped bytes in the scan") << flipped << 16 << false;
}

// libjpeg only warns when the scan data ends early or is corrupt and fills in the rest;
// the picture should then still show what could be decoded.
void TestJpegDecode::truncatedScanStillGivesBitmap()
{
    QFETCH(QByteArray, data);
    QFETCH(int, goodRows);
    QFETCH(bool, warns);
    const jpeg::Bitmap intact = jpeg::decode(spanOf(picture(1)));
    const jpeg::Bitmap b = jpeg::decode(spanOf(data));
    QCOMPARE(b.width, 240);
    QCOMPARE(b.height, 320);
    QCOMPARE(b.rgb.size(), intact.rgb.size());
    if (warns)
        QVERIFY(b.warnings > 0);
    QVERIFY(std::equal(b.rgb.begin(), b.rgb.begin() + goodRows * 240 * 3, intact.rgb.begin()));
    if (goodRows < 320)
        QVERIFY(b.rgb != intact.rgb);
}

QTEST_GUILESS_MAIN(TestJpegDecode)
#include "tst_jpegdecode.moc"
