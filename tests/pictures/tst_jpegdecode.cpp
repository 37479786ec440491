// The decoder against libjpeg's own djpeg, Picture's decode-once caching, and bad input.
#include "bytes.h"
#include "decodedrgb.h"
#include "jpeg.h"
#include "picture.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <sys/resource.h>
#include <unistd.h>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

using namespace Qt::Literals::StringLiterals;

namespace {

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

// libjpeg's own text for one of its messages, from its message table: the wording changes
// between versions ("progressive" became "progressive/lossless" in libjpeg-turbo 3).
QByteArray libjpegMessage(int code, std::initializer_list<int> parameters = {})
{
    jpeg_error_mgr err{};
    jpeg_std_error(&err);
    err.msg_code = code;
    int i = 0;
    for (int parameter : parameters)
        err.msg_parm.i[i++] = parameter;
    jpeg_common_struct common{};
    common.err = &err;
    char text[JMSG_LENGTH_MAX];
    (*err.format_message)(&common, text);
    return text;
}

// Picture 1 with another frame marker and sample precision in its frame header and, with
// losslessScan, the scan parameters of lossless coding (predictor 1, no point transform).
// libjpeg-turbo 3 reads each of these headers; libjpeg-turbo 2 refuses them.
QByteArray reframed(char marker, int precision, bool losslessScan = false)
{
    QByteArray d = picture(1);
    const qsizetype sof = d.indexOf(QByteArray("\xFF\xC0", 2));
    d[sof + 1] = marker;
    d[sof + 4] = static_cast<char>(precision);
    if (losslessScan)
        d = replacedAt(d, scanStart(d) - 3, QByteArray("\x01\x00\x00", 3));
    return d;
}

// The baseline frame marker turned into a progressive one: the header still reads, but the
// scan's parameters are invalid for progressive coding, so decoding fails.
QByteArray progressiveMislabelled()
{
    QByteArray d = picture(2);
    return replacedAt(d, d.indexOf(QByteArray("\xFF\xC0", 2)), QByteArray("\xFF\xC2", 2));
}

// What libjpeg says when decoding progressiveMislabelled.
QByteArray progressiveMislabelledMessage()
{
    return libjpegMessage(JERR_BAD_PROGRESSION, {0, 63, 0, 0});
}

// Picture 1 claiming 8192 x 8192 pixels: the largest size the decoder accepts, a 192 MiB
// bitmap.
QByteArray claimingHugeSize()
{
    QByteArray d = picture(1);
    const qsizetype sof = d.indexOf(QByteArray("\xFF\xC0", 2));
    return replacedAt(d, sof + 5, QByteArray("\x20\x00\x20\x00", 4));
}

// What `work` writes to the process's stderr.
QByteArray stderrOf(const std::function<void()> &work)
{
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    work();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

// The mode of a fresh process (see main): a huge picture decoded with far too little memory
// left. Prints what two calls of bitmap() threw and how often the bytes were decoded.
int decodeWithLittleMemory()
{
    const Picture huge(claimingHugeSize());
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 2;
    qint64 vmSizeKiB = 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            vmSizeKiB = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    // Room for libjpeg's own buffers, not for the bitmap.
    const rlim_t limit = rlim_t(vmSizeKiB + 64 * 1024) * 1024;
    const rlimit space{limit, limit};
    if (vmSizeKiB == 0 || setrlimit(RLIMIT_AS, &space) != 0)
        return 2;
    for (int call = 0; call < 2; ++call) {
        try {
            huge.bitmap();
            std::printf("decoded\n");
        } catch (const jpeg::Error &e) {
            std::printf("%s\n", e.what());
        }
    }
    std::printf("failure %s\ndecodes %d\n", huge.failure().toUtf8().constData(),
                huge.decodeCount());
    return 0;
}

} // namespace

class JpegDecodeTest : public QObject
{
    Q_OBJECT

private slots:
    void headerGivesSizeAndCodingWithoutDecoding_data();
    void headerGivesSizeAndCodingWithoutDecoding();
    void pixelsEqualThoseOfTheReferenceDecoder_data();
    void pixelsEqualThoseOfTheReferenceDecoder();
    void pictureDecodesOnceAndKeepsTheBitmap();
    void pictureRemembersAFailedDecode();
    void pictureRemembersRunningOutOfMemory();
    void badHeaderIsRefusedWithLibjpegsMessage_data();
    void badHeaderIsRefusedWithLibjpegsMessage();
    void badScanFailsOnlyWhenDecoded_data();
    void badScanFailsOnlyWhenDecoded();
    void damagedScanStillGivesTheWholeBitmap_data();
    void damagedScanStillGivesTheWholeBitmap();
    void warningsReachTheProgramAndNotStderr();
};

void JpegDecodeTest::headerGivesSizeAndCodingWithoutDecoding_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("picture1") << 1 << 240 << 320;
    QTest::newRow("picture2") << 2 << 120 << 150;
}

void JpegDecodeTest::headerGivesSizeAndCodingWithoutDecoding()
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
    const Picture p(picture(n));
    QCOMPARE(p.size(), QSize(width, height));
    QCOMPARE(p.decodeCount(), 0);
}

void JpegDecodeTest::pixelsEqualThoseOfTheReferenceDecoder_data()
{
    headerGivesSizeAndCodingWithoutDecoding_data();
}

// Same library, same default settings: the pixels must be identical to djpeg's.
void JpegDecodeTest::pixelsEqualThoseOfTheReferenceDecoder()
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

    const DecodedRgb decoded = decodeRgb(spanOf(picture(n)));
    QCOMPARE(decoded.width, width);
    QCOMPARE(decoded.height, height);
    QCOMPARE(decoded.warnings.count, 0L);
    const QByteArray expected = ppm.mid(head.size());
    QCOMPARE(qsizetype(decoded.rgb.size()), expected.size());
    QVERIFY(std::equal(decoded.rgb.begin(), decoded.rgb.end(),
                       reinterpret_cast<const unsigned char *>(expected.constData())));

    // Picture's QImage holds the same pixels.
    Picture p(picture(n));
    const QImage &image = p.bitmap();
    QCOMPARE(image.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        QVERIFY2(memcmp(image.constScanLine(y), decoded.rgb.data() + y * width * 3, width * 3) == 0,
                 qPrintable(QString("row %1 differs").arg(y)));
}

void JpegDecodeTest::pictureDecodesOnceAndKeepsTheBitmap()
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
    QCOMPARE(p.failure(), QString());
}

void JpegDecodeTest::pictureRemembersAFailedDecode()
{
    Picture p(progressiveMislabelled());
    QCOMPARE(p.failure(), QString());
    for (int i = 0; i < 2; ++i) {
        try {
            p.bitmap();
            QFAIL("decoding a broken scan succeeded");
        } catch (const jpeg::Error &e) {
            QCOMPARE(QByteArray(e.what()), progressiveMislabelledMessage());
            QCOMPARE(p.failure(), QString::fromUtf8(e.what()));
        }
    }
    QCOMPARE(p.decodeCount(), 1);
}

// Not only libjpeg's errors: a bitmap that cannot be allocated is a failure remembered the same
// way, with a text for the error box.
void JpegDecodeTest::pictureRemembersRunningOutOfMemory()
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Under AddressSanitizer a failed allocation would end the process instead.
    environment.insert(u"ASAN_OPTIONS"_s,
                       environment.value(u"ASAN_OPTIONS"_s) + u":allocator_may_return_null=1"_s);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {u"--decode-with-little-memory"_s});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString text = u"Not enough memory for the picture"_s;
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
             QStringList({text, text, u"failure "_s + text, u"decodes 1"_s}));
}

void JpegDecodeTest::badHeaderIsRefusedWithLibjpegsMessage_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("message"); // the message or part of it; empty for any
    const QByteArray good = picture(1);
    const qsizetype sof = good.indexOf(QByteArray("\xFF\xC0", 2));
    QTest::newRow("empty") << QByteArray() << QByteArray("empty");
    QTest::newRow("first 100 bytes") << good.left(100) << QByteArray("");
    QTest::newRow("SOI only") << good.left(2) << QByteArray("");
    QTest::newRow("cut in the frame header") << good.left(sof + 6) << QByteArray("");
    // What libjpeg-turbo 3 reads and libjpeg-turbo 2 does not: refused alike on both.
    const QByteArray lossless = libjpegMessage(JERR_SOF_UNSUPPORTED, {0xC3});
    QTest::newRow("lossless frame marker") << reframed('\xC3', 8) << lossless;
    QTest::newRow("lossless frame and scan") << reframed('\xC3', 8, true) << lossless;
    QTest::newRow("16-bit lossless frame and scan") << reframed('\xC3', 16, true) << lossless;
    QTest::newRow("arithmetic lossless frame and scan")
        << reframed('\xCB', 8, true) << libjpegMessage(JERR_SOF_UNSUPPORTED, {0xCB});
    QTest::newRow("12-bit samples")
        << reframed('\xC0', 12) << libjpegMessage(JERR_BAD_PRECISION, {12});
    QTest::newRow("frame length too short")
        << replacedAt(good, sof + 2, QByteArray("\x00\x05", 2)) << QByteArray("");
    QTest::newRow("zero width") << replacedAt(good, sof + 7, QByteArray("\x00\x00", 2))
                                << QByteArray("");
    QTest::newRow("PNG signature") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                   << libjpegMessage(JERR_NO_SOI, {0x89, 'P'});
    QTest::newRow("text") << QByteArray("hello, this is not a picture\n")
                          << libjpegMessage(JERR_NO_SOI, {'h', 'e'});
}

void JpegDecodeTest::badHeaderIsRefusedWithLibjpegsMessage()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, message);
    for (bool full : {false, true}) {
        try {
            if (full)
                decodeRgb(spanOf(data));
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

void JpegDecodeTest::badScanFailsOnlyWhenDecoded_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("message");
    const QByteArray good = picture(1);
    QTest::newRow("scan parameters wrong for the frame")
        << progressiveMislabelled() << progressiveMislabelledMessage();
    QTest::newRow("unknown marker inside the scan")
        << replacedAt(good, scanStart(good) + 3000, QByteArray("\xFF\x9B", 2))
        << libjpegMessage(JERR_UNKNOWN_MARKER, {0x9B});
}

void JpegDecodeTest::badScanFailsOnlyWhenDecoded()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, message);
    jpeg::readHeader(spanOf(data));
    try {
        decodeRgb(spanOf(data));
        QFAIL("decoded");
    } catch (const jpeg::Error &e) {
        QCOMPARE(QByteArray(e.what()), message);
    }
}

void JpegDecodeTest::damagedScanStillGivesTheWholeBitmap_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("goodRows");       // rows that must still equal the intact decode
    QTest::addColumn<QByteArray>("warning"); // libjpeg's first warning; empty for none
    const QByteArray good = picture(1);
    const qsizetype scan = scanStart(good);
    // Flip bits without making or breaking a 0xFF, so no marker appears in the scan.
    QByteArray flipped = good;
    for (qsizetype i = scan + 3000; i < scan + 3040; ++i) {
        const char x = static_cast<char>(flipped[i] ^ 0x5A);
        if (flipped[i] != '\xFF' && flipped[i - 1] != '\xFF' && x != '\xFF')
            flipped[i] = x;
    }
    const QByteArray ended = libjpegMessage(JWRN_JPEG_EOF);
    QTest::newRow("header only") << good.left(scan) << 0 << ended;
    QTest::newRow("half the file") << good.left(good.size() / 2) << 16 << ended;
    QTest::newRow("no EOI") << good.left(good.size() - 2) << 320 << ended;
    QTest::newRow("flipped bytes in the scan") << flipped << 16 << QByteArray();
}

// libjpeg only warns when the scan data ends early or is corrupt and fills in the rest; the
// picture should then still show what could be decoded.
void JpegDecodeTest::damagedScanStillGivesTheWholeBitmap()
{
    QFETCH(QByteArray, data);
    QFETCH(int, goodRows);
    QFETCH(QByteArray, warning);
    const DecodedRgb intact = decodeRgb(spanOf(picture(1)));
    const DecodedRgb d = decodeRgb(spanOf(data));
    QCOMPARE(d.width, 240);
    QCOMPARE(d.height, 320);
    QCOMPARE(d.rgb.size(), intact.rgb.size());
    if (!warning.isEmpty()) {
        QVERIFY(d.warnings.count > 0);
        QCOMPARE(QByteArray::fromStdString(d.warnings.first), warning);
    }
    QVERIFY(std::equal(d.rgb.begin(), d.rgb.begin() + goodRows * 240 * 3, intact.rgb.begin()));
    if (goodRows < 320)
        QVERIFY(d.rgb != intact.rgb);
}

// libjpeg's default would print every warning: megabytes of stderr under the fuzzer.
void JpegDecodeTest::warningsReachTheProgramAndNotStderr()
{
    const QByteArray truncated = picture(2).chopped(2000);
    jpeg::Warnings warnings;
    QCOMPARE(stderrOf([&] { warnings = decodeRgb(spanOf(truncated)).warnings; }), QByteArray());
    QVERIFY(warnings.count > 0);
    QCOMPARE(QByteArray::fromStdString(warnings.first), libjpegMessage(JWRN_JPEG_EOF));

    // The program's own path: the damaged picture still shows, silently.
    const Picture p(truncated);
    QCOMPARE(stderrOf([&] { QCOMPARE(p.bitmap().size(), QSize(120, 150)); }), QByteArray());
    QCOMPARE(p.failure(), QString());
}

namespace {

std::optional<int> runMode(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--decode-with-little-memory") == 0)
        return decodeWithLittleMemory();
    return std::nullopt;
}

} // namespace

DRILL_TEST_MAIN(QCoreApplication, JpegDecodeTest, {.beforeApplication = runMode})

#include "tst_jpegdecode.moc"
