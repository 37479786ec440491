// A whole JPEG decoded into a plain buffer, for the decoder's tests and its fuzz target. The
// program decodes into its own images with jpeg::decodeInto.
#pragma once

#include "jpeg.h"

#include <cstddef>
#include <span>
#include <vector>

// 24-bit RGB, row-major, 3 bytes a pixel, rows not padded.
struct DecodedRgb
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    jpeg::Warnings warnings;
};

inline DecodedRgb decodeRgb(std::span<const unsigned char> data)
{
    DecodedRgb out;
    out.warnings = jpeg::decodeInto(data, [&out](int width, int height, std::size_t &stride) {
        out.width = width;
        out.height = height;
        stride = std::size_t(width) * 3;
        out.rgb.resize(stride * std::size_t(height));
        return out.rgb.data();
    });
    return out;
}
