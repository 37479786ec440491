#include "jpeg.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace jpeg {
namespace {

// Refuse images whose bitmap would be absurdly large; a damaged header can claim 65500 x 65500.
constexpr unsigned long long maxPixels = 1ULL << 26;

// The rows are read with jpeg_read_scanlines, whose samples have 8 bits.
constexpr int samplePrecision = 8;

// libjpeg's default error_exit calls exit() and its emit_message writes warnings to stderr.
// Ours jump back to the member function that called into libjpeg, and keep the first warning's
// text.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
};

ErrorManager &errorManager(j_common_ptr cinfo)
{
    return *reinterpret_cast<ErrorManager *>(cinfo->err);
}

extern "C" void errorExit(j_common_ptr cinfo)
{
    ErrorManager &err = errorManager(cinfo);
    (*cinfo->err->format_message)(cinfo, err.message);
    std::longjmp(err.jump, 1);
}

// Lossless frames (SOF3, SOF11): libjpeg-turbo 3 reads them, at 2 to 16 bits a sample, but
// gives 8-bit RGB rows only for those stored as RGB at 8 bits (no colour conversion, fewer bits
// unscaled); libjpeg-turbo 2 refuses them as soon as it meets their frame marker. They are
// refused here on every version, at that same point and with that same message, so that a file
// gets one answer whichever library the system has.
bool losslessFrame(int marker)
{
    return marker == 0xC3 || marker == 0xCB;
}

// Warnings (level < 0) are data that libjpeg found corrupt or missing and works around; the
// rest are trace messages, printed by the default only when asked for.
extern "C" void emitMessage(j_common_ptr cinfo, int level)
{
    jpeg_error_mgr &err = *cinfo->err;
    if (level < 0) {
        if (err.num_warnings++ == 0)
            (*err.format_message)(cinfo, errorManager(cinfo).firstWarning);
    } else if (err.msg_code == JTRC_SOF && losslessFrame(err.msg_parm.i[0])) {
        ERREXIT1(cinfo, JERR_SOF_UNSUPPORTED, err.msg_parm.i[0]);
    }
}

// libjpeg's own message for this ("Empty input file") reads oddly for data held in memory.
void checkInput(std::span<const unsigned char> data)
{
    if (data.empty())
        throw Error("No JPEG data: the input is empty");
}

// Owns the decompression object for one call. Only plain C data lives here, so jumping out of
// libjpeg never skips a destructor. The steps that call into libjpeg set the jump point and
// touch no local that changes after it; results go to members or the caller's objects, so a
// jump back loses nothing.
class Session
{
public:
    explicit Session(std::span<const unsigned char> data) : m_data(data)
    {
        m_cinfo.err = jpeg_std_error(&m_err.pub);
        m_err.pub.error_exit = errorExit;
        m_err.pub.emit_message = emitMessage;
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ~Session() { destroy(); }

    Header readHeader()
    {
        Header header;
        if (!headerSteps(header))
            fail();
        return header;
    }

    // After readHeader.
    Warnings decodeInto(const RowBuffer &buffer)
    {
        const unsigned long long pixels =
            static_cast<unsigned long long>(m_cinfo.image_width) * m_cinfo.image_height;
        if (pixels > maxPixels) {
            std::snprintf(m_err.message, sizeof m_err.message, "JPEG image too large (%u x %u)",
                          m_cinfo.image_width, m_cinfo.image_height);
            fail();
        }
        if (!imageSteps(buffer))
            fail();
        return {m_err.pub.num_warnings, m_err.firstWarning};
    }

private:
    void destroy() { jpeg_destroy_decompress(&m_cinfo); } // safe to repeat

    // Destroys the object first, so nothing of libjpeg is alive while the exception travels.
    [[noreturn]] void fail()
    {
        std::string message = m_err.message[0] ? m_err.message : "JPEG data could not be decoded";
        destroy();
        throw Error(message);
    }

    bool headerSteps(Header &out)
    {
        if (setjmp(m_err.jump))
            return false;
        jpeg_create_decompress(&m_cinfo);
        jpeg_mem_src(&m_cinfo, m_data.data(), static_cast<unsigned long>(m_data.size()));
        jpeg_read_header(&m_cinfo, TRUE);
        // libjpeg-turbo 2 refuses any other precision while reading the header; 3 reads 12-bit
        // frames too, and refuses them only when they are read as 8-bit rows.
        if (m_cinfo.data_precision != samplePrecision)
            ERREXIT1(&m_cinfo, JERR_BAD_PRECISION, m_cinfo.data_precision);
        out.width = static_cast<int>(m_cinfo.image_width);
        out.height = static_cast<int>(m_cinfo.image_height);
        out.greyscale = m_cinfo.jpeg_color_space == JCS_GRAYSCALE;
        out.multiScan = jpeg_has_multiple_scans(&m_cinfo);
        return true;
    }

    // Anything the row buffer allocates belongs to the caller, so a jump back leaks nothing;
    // if it throws instead, the destructor still cleans up.
    bool imageSteps(const RowBuffer &buffer)
    {
        if (setjmp(m_err.jump))
            return false;
        m_cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&m_cinfo);
        if (m_cinfo.output_components != 3) {
            std::snprintf(m_err.message, sizeof m_err.message, "Unexpected %d output components",
                          m_cinfo.output_components);
            return false;
        }
        std::size_t stride = 0;
        unsigned char *first = buffer(static_cast<int>(m_cinfo.output_width),
                                      static_cast<int>(m_cinfo.output_height), stride);
        if (!first || stride < std::size_t{m_cinfo.output_width} * 3) {
            std::snprintf(m_err.message, sizeof m_err.message, "No room for the decoded image");
            return false;
        }
        while (m_cinfo.output_scanline < m_cinfo.output_height) {
            JSAMPROW row = first + stride * m_cinfo.output_scanline;
            jpeg_read_scanlines(&m_cinfo, &row, 1);
        }
        jpeg_finish_decompress(&m_cinfo);
        return true;
    }

    jpeg_decompress_struct m_cinfo{};
    ErrorManager m_err{};
    std::span<const unsigned char> m_data;
};

} // namespace

Header readHeader(std::span<const unsigned char> data)
{
    checkInput(data);
    return Session(data).readHeader();
}

Warnings decodeInto(std::span<const unsigned char> data, const RowBuffer &buffer)
{
    checkInput(data);
    Session session(data);
    session.readHeader();
    return session.decodeInto(buffer);
}

} // namespace jpeg
