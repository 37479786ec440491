#include "picture.h"

#include <utility>

namespace {

std::span<const unsigned char> spanOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const unsigned char *>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

} // namespace

Picture::Picture(const QByteArray &jpegBytes)
    : bytes_(jpegBytes), header_(jpeg::readHeader(spanOf(bytes_)))
{
}

const QImage &Picture::bitmap() const
{
    if (decodeCount_ == 0) {
        ++decodeCount_;
        try {
            // Rows go straight into the image; QImage does not clear new pixels, so nothing
            // is written twice.
            QImage image;
            jpeg::decodeInto(spanOf(bytes_), [&image](int width, int height, std::size_t &stride) {
                image = QImage(width, height, QImage::Format_RGB888);
                if (image.isNull())
                    throw jpeg::Error("Not enough memory for the picture");
                stride = static_cast<std::size_t>(image.bytesPerLine());
                return image.bits();
            });
            bitmap_ = std::move(image);
        } catch (const jpeg::Error &e) {
            failure_ = QString::fromLocal8Bit(e.what());
            throw;
        }
    }
    if (!failure_.isNull())
        throw jpeg::Error(failure_.toStdString());
    return bitmap_;
}
