#include "picture.h"

#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

std::span<const unsigned char> spanOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const unsigned char *>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

} // namespace

Picture::Picture(const QByteArray &jpegBytes)
    : m_bytes(jpegBytes), m_header(jpeg::readHeader(spanOf(m_bytes)))
{
}

const QImage &Picture::bitmap() const
{
    if (m_decodeCount == 0) {
        ++m_decodeCount;
        // Every failure, not only libjpeg's, is kept as the text the box reports: a failure that
        // escaped here once would leave a picture neither decoded nor failed.
        bool failed = true;
        try {
            decode();
            failed = false;
        } catch (const std::bad_alloc &) {
            m_failure = u"Not enough memory for the picture"_s;
        } catch (const std::exception &e) {
            m_failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        if (failed && m_failure.isEmpty())
            m_failure = u"The picture could not be decoded"_s;
    }
    if (!m_failure.isEmpty())
        throw jpeg::Error(m_failure.toStdString());
    return m_bitmap;
}

void Picture::decode() const
{
    // Rows go straight into the image; QImage does not clear new pixels, so nothing is written
    // twice.
    QImage image;
    jpeg::decodeInto(spanOf(m_bytes), [&image](int width, int height, std::size_t &stride) {
        image = QImage(width, height, QImage::Format_RGB888);
        if (image.isNull())
            throw std::bad_alloc();
        stride = static_cast<std::size_t>(image.bytesPerLine());
        return image.bits();
    });
    m_bitmap = std::move(image);
}
