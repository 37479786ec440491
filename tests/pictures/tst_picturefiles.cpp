// Checks how the two shipped pictures are coded, by reading their markers directly (not
// through libjpeg), so a rebuild with the wrong encoder settings is caught.
#include "bytes.h"
#include "testmain.h"

#include <QMap>
#include <QTest>

#include <algorithm>

namespace {

// One marker segment as parseMarkers yields it. marker holds only the byte after 0xFF, for example
// 0xC0 for SOF0.
struct Segment
{
    int marker = 0;
    QByteArray body; // without the length field; empty for SOI, EOI and RSTn
};

// Splits a JPEG file into its marker segments; entropy-coded data is skipped, but restart
// markers inside it are listed as segments of their own.
QList<Segment> parseMarkers(const QByteArray &d, QString *error)
{
    // On a failure, *error is set and the segments read so far are returned. On success *error is
    // left as it was, so the caller passes it in empty.
    QList<Segment> out;
    // Bytes are read as unsigned so that 0xFF compares equal to 0xFF where char is signed.
    auto at = [&](qsizetype i) { return static_cast<unsigned char>(d[i]); };
    // Four bytes are the least that SOI followed by EOI can take.
    if (d.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) {
        *error = "no SOI";
        return out;
    }
    out.append(Segment{0xD8, {}});
    qsizetype i = 2;
    while (i < d.size()) {
        if (at(i) != 0xFF) {
            *error = QString("expected a marker at offset %1").arg(i);
            return out;
        }
        // A run of 0xFF fill bytes is skipped, so FF FF D9 reads as a single EOI.
        while (i < d.size() && at(i) == 0xFF)
            ++i;
        // A file that ends in 0xFF bytes leaves the loop here and is reported as having no EOI.
        if (i >= d.size())
            break;
        const int marker = at(i++);
        // EOI has no length field. The EOI segment is appended, and even one byte after it is
        // still an error.
        if (marker == 0xD9) {
            out.append(Segment{marker, {}});
            if (i != d.size())
                *error = QString("%1 bytes after EOI").arg(d.size() - i);
            return out;
        }
        if (i + 2 > d.size()) {
            *error = "truncated length";
            return out;
        }
        // The big-endian length counts its own two bytes but not the marker. An APP0 with length
        // 16 gives a 14-byte body and moves i past all 16 bytes.
        const int length = at(i) << 8 | at(i + 1);
        // A length below 2 cannot even hold itself, and one that runs past the end means the file
        // is cut short.
        if (length < 2 || i + length > d.size()) {
            *error = QString("bad length for marker %1").arg(marker, 2, 16);
            return out;
        }
        out.append(Segment{marker, d.mid(i + 2, length - 2)});
        i += length;
        // Only SOS is followed by entropy-coded data, and i now points at its first byte.
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is not a stuffed 0x00.
            while (i + 1 < d.size()) {
                // FF 00 is a stuffed data byte and is stepped over like any other. Any other FF xx
                // ends the data, except RST0 to RST7, which are listed and stepped over.
                if (at(i) == 0xFF && at(i + 1) != 0x00) {
                    if (at(i + 1) >= 0xD0 && at(i + 1) <= 0xD7) {
                        out.append(Segment{at(i + 1), {}});
                        i += 2;
                        continue;
                    }
                    // i stays on the 0xFF, so the outer loop reads this marker next.
                    break;
                }
                ++i;
            }
        }
    }
    *error = "no EOI";
    // Reached when the bytes run out before an EOI.
    return out;
}

// One table as a DHT segment stores it. == compares counts and values byte for byte, which is how
// a picture's table is matched against the standard set.
struct HuffmanTable
{
    // Byte k counts the codes of length k + 1 bits. Their sum is the size of values.
    QByteArray counts; // 16 code counts by length
    QByteArray values;
    bool operator==(const HuffmanTable &) const = default;
};

// Key: table class (0 DC, 1 AC) * 16 + table id.
using HuffmanTables = QMap<int, HuffmanTable>;

// Each int becomes one char with the same low eight bits, so 0xfa is stored as the byte 0xFA.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(static_cast<char>(v));
    return b;
}

// Both ends are included: range(0, 11) gives the 12 bytes 0 to 11.
QByteArray range(int from, int to)
{
    QByteArray b;
    for (int v = from; v <= to; ++v)
        b.append(static_cast<char>(v));
    return b;
}

// The example tables of the JPEG standard (ITU T.81, Annex K.3), which libjpeg writes unless
// it is asked to optimise them.
HuffmanTables standardTables()
{
    // The keys follow the HuffmanTables scheme: 0x00 and 0x01 are DC tables 0 and 1, and 0x10 and
    // 0x11 are AC tables 0 and 1.
    HuffmanTables t;
    t[0x00] = {bytes({0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}), range(0, 11)};
    t[0x01] = {bytes({0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}), range(0, 11)};
    t[0x10] = {
        bytes({0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}),
        bytes({0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51,
               0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1,
               0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18,
               0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,
               0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57,
               0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
               0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92,
               0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
               0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
               0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8,
               0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2,
               0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa})};
    t[0x11] = {
        bytes({0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}),
        bytes({0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07,
               0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09,
               0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25,
               0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38,
               0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56,
               0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74,
               0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
               0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
               0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
               0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6,
               0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2,
               0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa})};
    return t;
}

// Reads every table of every DHT segment; a table defined twice counts as a fault.
bool parseHuffman(const QList<Segment> &segments, HuffmanTables *tables)
{
    // Segments other than DHT (0xC4) are passed over. One DHT may hold several tables back to
    // back.
    for (const Segment &s : segments) {
        if (s.marker != 0xC4)
            continue;
        qsizetype i = 0;
        while (i < s.body.size()) {
            // A table needs its class-and-id byte and all 16 counts before any values can be read.
            if (i + 17 > s.body.size())
                return false;
            // The byte is used as the key as it stands. The class in the high nibble and the id in
            // the low nibble give class * 16 + id.
            const int key = static_cast<unsigned char>(s.body[i]);
            HuffmanTable t;
            t.counts = s.body.mid(i + 1, 16);
            int total = 0;
            for (char c : t.counts)
                total += static_cast<unsigned char>(c);
            // Values that run past the body, or a key already seen in this or an earlier DHT, fail
            // the whole parse. Tables inserted before that stay in *tables.
            if (i + 17 + total > s.body.size() || tables->contains(key))
                return false;
            t.values = s.body.mid(i + 17, total);
            tables->insert(key, t);
            // A DC table with 12 values takes 1 + 16 + 12 = 29 bytes.
            i += 17 + total;
        }
    }
    return true;
}

// Callers check the body size first, so every index they pass lies inside b.
int u8(const QByteArray &b, int i)
{
    return static_cast<unsigned char>(b[i]);
}
int u16(const QByteArray &b, int i)
{
    // Big-endian, as JPEG stores 16-bit fields: the bytes 0x01 0x40 give 320.
    return u8(b, i) << 8 | u8(b, i + 1);
}

} // namespace

class PictureFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void standardTablesAreWellFormed();
    void shippedPicturesKeepTheirCodingSizeAndDensity_data();
    void shippedPicturesKeepTheirCodingSizeAndDensity();
};

// Guards the hand-typed tables above: the code counts must add up to the values listed.
void PictureFilesTest::standardTablesAreWellFormed()
{
    const HuffmanTables t = standardTables();
    for (auto it = t.begin(); it != t.end(); ++it) {
        int total = 0;
        for (char c : it->counts)
            total += static_cast<unsigned char>(c);
        QCOMPARE(total, it->values.size());
        // A key with bit 0x10 set is an AC table and must list 162 values. A DC table must list
        // 12.
        QCOMPARE(it->values.size(), (it.key() & 0x10) ? 162 : 12);
    }
}

void PictureFilesTest::shippedPicturesKeepTheirCodingSizeAndDensity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The high nibble is the horizontal factor and the low nibble the vertical one. 0x22 for Y
    // means luma is sampled at twice the chroma rate both ways, and 0x11 means one to one.
    QTest::addColumn<QList<int>>("sampling"); // H * 16 + V for Y, Cb, Cr
    QTest::addColumn<int>("densityUnit");
    QTest::addColumn<int>("xDensity");
    QTest::addColumn<int>("yDensity");
    QTest::addColumn<bool>("standardHuffman");

    // Density unit 0 with 1:1 gives only a square-pixel aspect ratio, and picture1 must keep the
    // standard Huffman tables.
    QTest::newRow("picture1") << "picture1.jpg" << 240 << 320 << QList<int>{0x22, 0x11, 0x11} << 0
                              << 1 << 1 << true;
    // Unit 1 is dots per inch, here 72 both ways, and every Huffman table of picture2 must differ
    // from the standard one.
    QTest::newRow("picture2") << "picture2.jpg" << 120 << 150 << QList<int>{0x11, 0x11, 0x11} << 1
                              << 72 << 72 << false;
}

void PictureFilesTest::shippedPicturesKeepTheirCodingSizeAndDensity()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, sampling);
    QFETCH(int, densityUnit);
    QFETCH(int, xDensity);
    QFETCH(int, yDensity);
    QFETCH(bool, standardHuffman);

    // The program carries exactly the file kept in the source tree.
    const QByteArray data = readFile(":/pictures/" + name);
    QVERIFY2(!data.isEmpty(), "resource missing");
    // Compares with the copy under PICTURES_DIR, so the embedded resource cannot drift from the
    // file in the tree.
    QCOMPARE(data, readFile(QStringLiteral(PICTURES_DIR "/") + name));

    QString error;
    const QList<Segment> segments = parseMarkers(data, &error);
    // error is still empty here unless parseMarkers set it, because it was declared empty just
    // above.
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Order and kinds of segments: SOI, APP0 first, then only tables, one SOF0, one SOS, EOI.
    QCOMPARE(segments.first().marker, 0xD8);
    QCOMPARE(segments.at(1).marker, 0xE0);
    QCOMPARE(segments.last().marker, 0xD9);
    // SOS must be second to last, so a single scan runs straight to EOI. Restart markers, which
    // parseMarkers lists after SOS, would fail this check.
    QCOMPARE(segments.at(segments.size() - 2).marker, 0xDA);
    int sofCount = 0;
    // Every segment strictly between APP0 and SOS must be a table (0xDB or 0xC4) or the SOF0 frame
    // header. Any other APPn or a comment fails.
    for (int k = 2; k < segments.size() - 2; ++k) {
        const int m = segments[k].marker;
        QVERIFY2(m == 0xDB || m == 0xC4 || m == 0xC0,
                 qPrintable(QString("unexpected marker 0x%1").arg(m, 2, 16)));
        sofCount += m == 0xC0;
    }
    QCOMPARE(sofCount, 1);

    // JFIF 1.01 with the density asked for and no thumbnail.
    const QByteArray app0 = segments.at(1).body;
    // The identifier, two version bytes, units, two 16-bit densities and the two thumbnail sizes:
    // 5 + 2 + 1 + 4 + 2 = 14.
    QCOMPARE(app0.size(), 14);
    QCOMPARE(app0.left(5), QByteArray("JFIF\0", 5));
    QCOMPARE(u8(app0, 5), 1);
    QCOMPARE(u8(app0, 6), 1);
    QCOMPARE(u8(app0, 7), densityUnit);
    QCOMPARE(u16(app0, 8), xDensity);
    QCOMPARE(u16(app0, 10), yDensity);
    QCOMPARE(u8(app0, 12), 0);
    QCOMPARE(u8(app0, 13), 0);

    // Baseline frame: 8-bit, size, three components with their sampling factors.
    const QByteArray sof = std::find_if(segments.begin(), segments.end(), [](auto &s) {
                               return s.marker == 0xC0;
                           })->body;
    // Precision, height, width and component count, then id, sampling and quantisation table for
    // each of three components: 6 + 3 * 3 bytes.
    QCOMPARE(sof.size(), 6 + 3 * 3);
    QCOMPARE(u8(sof, 0), 8);
    // JPEG stores the height before the width.
    QCOMPARE(u16(sof, 1), height);
    QCOMPARE(u16(sof, 3), width);
    QCOMPARE(u8(sof, 5), 3);
    // The ids are kept so the scan can be checked to name the same components in the same order.
    QList<int> ids, factors;
    for (int c = 0; c < 3; ++c) {
        ids << u8(sof, 6 + 3 * c);
        factors << u8(sof, 7 + 3 * c);
    }
    QCOMPARE(factors, sampling);

    // One interleaved scan over all three components, full spectrum.
    const QByteArray sos = segments.at(segments.size() - 2).body;
    // Count, then id and table selectors for each of three components, then spectral start,
    // spectral end and approximation: 1 + 6 + 3 bytes.
    QCOMPARE(sos.size(), 1 + 3 * 2 + 3);
    QCOMPARE(u8(sos, 0), 3);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(u8(sos, 1 + 2 * c), ids[c]);
    // Start 0 and end 63 cover all 64 coefficients in one sequential pass, and 0 in the last byte
    // means no successive approximation.
    QCOMPARE(u8(sos, 7), 0);
    QCOMPARE(u8(sos, 8), 63);
    QCOMPARE(u8(sos, 9), 0);

    HuffmanTables tables;
    QVERIFY2(parseHuffman(segments, &tables), "malformed DHT");
    // The file must define exactly the four keys 0x00, 0x01, 0x10 and 0x11, no more and no fewer.
    QCOMPARE(tables.keys(), standardTables().keys());
    // Either all four tables equal the standard ones, or each one differs. In the second case a
    // single standard table left in the file fails.
    if (standardHuffman)
        QCOMPARE(tables, standardTables());
    else
        for (int key : tables.keys())
            QVERIFY2(tables[key] != standardTables()[key],
                     qPrintable(QString("table %1 is the standard one").arg(key, 2, 16)));
}

DRILL_TEST_MAIN(QCoreApplication, PictureFilesTest)
#include "tst_picturefiles.moc"
