// A compressed JPEG held in memory, decoded only when its pixels are first wanted.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "jpeg.h"

class Picture
{
public:
    // Reads the header only; throws jpeg::Error if the bytes are not a usable JPEG.
    explicit Picture(const QByteArray &jpegBytes);

    const QByteArray &bytes() const { return bytes_; }
    int width() const { return header_.width; }
    int height() const { return header_.height; }
    QSize size() const { return {header_.width, header_.height}; }
    bool greyscale() const { return header_.greyscale; }
    bool multiScan() const { return header_.multiScan; }

    // Decodes on the first call and keeps the result (Format_RGB888). A failed decode is
    // remembered too: later calls throw the same jpeg::Error without trying again.
    const QImage &bitmap() const;

    // How many times the bytes have been decoded (0 or 1).
    int decodeCount() const { return decodeCount_; }

private:
    QByteArray bytes_;
    jpeg::Header header_;
    mutable QImage bitmap_;
    mutable QString failure_;
    mutable int decodeCount_ = 0;
};
