// Thin C++ wrapper over libjpeg for decoding the drill's pictures from memory.
// Kept free of Qt so the fuzz target and benchmarks can use it on their own.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

namespace jpeg {

// Thrown for anything libjpeg refuses to decode; what() is libjpeg's own message.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Header
{
    int width = 0;
    int height = 0;
    bool greyscale = false;
    bool multiScan = false; // progressive or non-interleaved
};

// 24-bit RGB, row-major, 3 bytes a pixel, rows not padded.
struct Bitmap
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    long warnings = 0; // recoverable problems libjpeg reported (e.g. data ended early)
};

// Reads only the markers up to the first scan; no pixels are decoded.
Header readHeader(std::span<const unsigned char> data);

// Decodes the whole image at full size with libjpeg's default settings.
Bitmap decode(std::span<const unsigned char> data);

// Where decodeInto puts the rows: called once with the image size, it returns the first row
// and sets stride (at least width * 3) to the distance between rows. It may throw.
using RowBuffer = std::function<unsigned char *(int width, int height, std::size_t &stride)>;

// Like decode, but into memory the caller owns, saving a copy. Returns the warning count.
long decodeInto(std::span<const unsigned char> data, const RowBuffer &buffer);

} // namespace jpeg
