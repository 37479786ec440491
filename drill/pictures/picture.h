// A compressed JPEG held in memory, decoded only when its pixels are first wanted.
#pragma once

#include "jpeg.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class Picture
{
public:
    // Reads the header only; throws jpeg::Error if the bytes are not a usable JPEG.
    explicit Picture(const QByteArray &jpegBytes);

    const QByteArray &bytes() const { return m_bytes; }
    int width() const { return m_header.width; }
    int height() const { return m_header.height; }
    QSize size() const { return {m_header.width, m_header.height}; }
    bool greyscale() const { return m_header.greyscale; }
    bool multiScan() const { return m_header.multiScan; }

    // Decodes on the first call and keeps the result (Format_RGB888). Whatever makes the decode
    // fail is remembered instead: this call and every later one throw jpeg::Error with the
    // failure's text, without trying again.
    const QImage &bitmap() const;

    // Empty until a decode has failed, then the text of that failure.
    QString failure() const { return m_failure; }

    // How many times the bytes have been decoded (0 or 1).
    int decodeCount() const { return m_decodeCount; }

private:
    void decode() const;

    QByteArray m_bytes;
    jpeg::Header m_header;
    mutable QImage m_bitmap;
    mutable QString m_failure;
    mutable int m_decodeCount = 0;
};
