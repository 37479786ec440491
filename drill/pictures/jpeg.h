// Thin C++ wrapper over libjpeg for decoding the drill's pictures from memory.
// Kept free of Qt so the fuzz target and benchmarks can use it on their own.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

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

// Recoverable problems met while decoding (data ended early, corrupt data): libjpeg fills in
// what is missing and goes on. Its messages come here, never to stderr.
struct Warnings
{
    long count = 0;
    std::string first; // libjpeg's message for the first one; empty when there was none
};

// Reads only the markers up to the first scan; no pixels are decoded. Lossless frames and
// samples of other than 8 bits are refused here, as the oldest libjpeg-turbo in use does.
Header readHeader(std::span<const unsigned char> data);

// Where decodeInto puts the rows: called once with the image size, it returns the first row
// and sets stride (at least width * 3) to the distance between rows. It may throw.
using RowBuffer = std::function<unsigned char *(int width, int height, std::size_t &stride)>;

// Decodes the whole image at full size with libjpeg's default settings, as 24-bit RGB rows
// (3 bytes a pixel) into memory the caller owns.
Warnings decodeInto(std::span<const unsigned char> data, const RowBuffer &buffer);

} // namespace jpeg
