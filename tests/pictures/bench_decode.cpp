// Times the first decode of each shipped picture through Picture against the same libjpeg
// calls made directly, alternating the two so both see the same machine state.
// usage: bench_decode [iterations]
#include "bytes.h"
#include "picture.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The bare loop: what any program has to do to get RGB rows from libjpeg. It writes into the
// same warm buffer every time, the cheapest case possible.
unsigned bareDecode(const QByteArray &bytes, std::vector<unsigned char> &buffer)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t{cinfo.output_width} * 3;
    buffer.resize(stride * cinfo.output_height);
    unsigned char *out = buffer.data();
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out[stride / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 2000;
    unsigned sink = 0;
    for (const char *name : {"picture1.jpg", "picture2.jpg"}) {
        const QByteArray bytes = readFile(QStringLiteral(PICTURES_DIR "/") + name);
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "cannot read %s\n", name);
            return 1;
        }
        std::vector<unsigned char> buffer;
        std::vector<double> viaPicture, bare, construct;
        for (int i = -iterations / 10; i < iterations; ++i) { // first tenth warms up
            const auto t0 = Clock::now();
            Picture picture(bytes);
            const auto t1 = Clock::now();
            sink += picture.bitmap().constBits()[0];
            const auto t2 = Clock::now();
            sink += bareDecode(bytes, buffer);
            const auto t3 = Clock::now();
            if (i >= 0) {
                construct.push_back(microseconds(t1 - t0));
                viaPicture.push_back(microseconds(t2 - t1));
                bare.push_back(microseconds(t3 - t2));
            }
        }
        const double p = median(viaPicture), b = median(bare);
        std::printf("%s: Picture first decode %.1f us (header at construction %.1f us), "
                    "bare libjpeg %.1f us, ratio %.3f\n",
                    name, p, median(construct), b, p / b);
    }
    return sink == 0xFFFFFFFFu; // keeps the work from being optimised away
}
