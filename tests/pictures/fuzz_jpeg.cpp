// libFuzzer entry: any bytes must give a header, a bitmap or a jpeg::Error, never a crash.
#include "decodedrgb.h"
#include "jpeg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    try {
        const jpeg::Header header = jpeg::readHeader(bytes);
        // A few bytes can claim a huge image; decoding it teaches nothing and only costs time.
        if (static_cast<long long>(header.width) * header.height > 4'000'000)
            return 0;
        const DecodedRgb decoded = decodeRgb(bytes);
        if (decoded.rgb.size() != std::size_t(decoded.width) * std::size_t(decoded.height) * 3)
            __builtin_trap();
    } catch (const jpeg::Error &) {
    }
    return 0;
}
