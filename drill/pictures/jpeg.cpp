#include "jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace jpeg {
namespace {

// Refuse images whose bitmap would be absurdly large; a damaged header can claim 65500 x 65500.
constexpr unsigned long long maxPixels = 1ULL << 26;

// libjpeg's default error_exit calls exit(). Ours jumps back to the function that called into
// libjpeg, which then destroys the object and throws from ordinary C++ code.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Owns the decompression object for one call. Only plain C data lives here, so jumping
// out of libjpeg never skips a destructor.
class Session
{
public:
    explicit Session(std::span<const unsigned char> data) : data_(data)
    {
        cinfo_.err = jpeg_std_error(&err_.pub);
        err_.pub.error_exit = errorExit;
        err_.message[0] = '\0';
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ~Session() { destroy(); }

    void destroy() { jpeg_destroy_decompress(&cinfo_); } // safe to repeat

    // Destroys the object first, so nothing of libjpeg is alive while the exception travels.
    [[noreturn]] void fail()
    {
        std::string message = err_.message[0] ? err_.message : "JPEG data could not be decoded";
        destroy();
        throw Error(message);
    }

    jpeg_decompress_struct cinfo_{};
    ErrorManager err_{};
    std::span<const unsigned char> data_;
};

// libjpeg's own message for this ("Empty input file") reads oddly for data held in memory.
void checkInput(std::span<const unsigned char> data)
{
    if (data.empty())
        throw Error("No JPEG data: the input is empty");
}

// The setjmp frames below touch no local that changes after setjmp; results go to the
// caller's objects, so a jump back loses nothing.
bool headerSteps(Session &s, Header &out)
{
    if (setjmp(s.err_.jump))
        return false;
    jpeg_create_decompress(&s.cinfo_);
    jpeg_mem_src(&s.cinfo_, s.data_.data(), static_cast<unsigned long>(s.data_.size()));
    jpeg_read_header(&s.cinfo_, TRUE);
    out.width = static_cast<int>(s.cinfo_.image_width);
    out.height = static_cast<int>(s.cinfo_.image_height);
    out.greyscale = s.cinfo_.jpeg_color_space == JCS_GRAYSCALE;
    out.multiScan = jpeg_has_multiple_scans(&s.cinfo_);
    return true;
}

// Anything the row buffer allocates belongs to the caller, so a jump back leaks nothing;
// if it throws instead, the Session still cleans up.
bool imageSteps(Session &s, const RowBuffer &buffer, long &warnings)
{
    if (setjmp(s.err_.jump))
        return false;
    jpeg_decompress_struct &cinfo = s.cinfo_;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        std::snprintf(s.err_.message, sizeof s.err_.message, "Unexpected %d output components",
                      cinfo.output_components);
        return false;
    }
    std::size_t stride = 0;
    unsigned char *first =
        buffer(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), stride);
    if (!first || stride < std::size_t{cinfo.output_width} * 3) {
        std::snprintf(s.err_.message, sizeof s.err_.message, "No room for the decoded image");
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = first + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    warnings = s.err_.pub.num_warnings;
    return true;
}

} // namespace

Header readHeader(std::span<const unsigned char> data)
{
    checkInput(data);
    Session s(data);
    Header header;
    if (!headerSteps(s, header))
        s.fail();
    return header;
}

long decodeInto(std::span<const unsigned char> data, const RowBuffer &buffer)
{
    checkInput(data);
    Session s(data);
    Header header;
    if (!headerSteps(s, header))
        s.fail();
    if (static_cast<unsigned long long>(header.width) * header.height > maxPixels) {
        std::snprintf(s.err_.message, sizeof s.err_.message, "JPEG image too large (%d x %d)",
                      header.width, header.height);
        s.fail();
    }
    long warnings = 0;
    if (!imageSteps(s, buffer, warnings))
        s.fail();
    return warnings;
}

Bitmap decode(std::span<const unsigned char> data)
{
    Bitmap out;
    out.warnings = decodeInto(data, [&out](int width, int height, std::size_t &stride) {
        out.width = width;
        out.height = height;
        stride = std::size_t(width) * 3;
        out.rgb.resize(stride * std::size_t(height));
        return out.rgb.data();
    });
    return out;
}

} // namespace jpeg
