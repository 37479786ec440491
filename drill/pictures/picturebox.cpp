#include "picturebox.h"

#include "failure.h"

#include <QAccessibleWidget>
#include <QFile>
#include <QMetaObject>
#include <QPainter>

#include <stdexcept>
#include <string>

namespace {

// Screen readers announce a picture box as a picture, described by its accessible name.
QAccessibleInterface *accessiblePicture(const QString &className, QObject *object)
{
    if (className == QLatin1String("PictureBox") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    static const bool registered = [] {
        QAccessible::installFactory(accessiblePicture);
        return true;
    }();
    Q_UNUSED(registered);
    // The uncovered part of the box must show the parent, so never fill the background.
    setAutoFillBackground(false);
}

PictureBox::~PictureBox() = default;

void PictureBox::setProportional(bool on)
{
    m_proportional = on;
    update();
}

void PictureBox::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void PictureBox::setCenter(bool on)
{
    m_center = on;
    update();
}

void PictureBox::setSource(const QString &path)
{
    if (path.isEmpty()) {
        m_picture.reset();
        m_source.clear();
        updateGeometry();
        update();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open picture " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    try {
        setJpegData(bytes);
    } catch (const jpeg::Error &e) {
        throw jpeg::Error("Picture " + path.toStdString() + ": " + e.what());
    }
    m_source = path;
}

void PictureBox::setJpegData(const QByteArray &bytes)
{
    auto picture = std::make_unique<Picture>(bytes); // throws before anything changes
    m_picture = std::move(picture);
    m_source.clear();
    updateGeometry();
    update();
}

QRect PictureBox::fitRect(QSize picture, QSize box, bool stretch, bool proportional, bool center)
{
    QSize size = picture;
    if (stretch && proportional && !picture.isEmpty()) {
        // Keep the aspect ratio; the computed side is truncated so it never exceeds the box.
        const qint64 pw = picture.width(), ph = picture.height();
        if (pw * box.height() > ph * box.width())
            size = QSize(box.width(), static_cast<int>(ph * box.width() / pw));
        else
            size = QSize(static_cast<int>(pw * box.height() / ph), box.height());
    } else if (stretch) {
        size = box;
    }
    QPoint origin(0, 0);
    if (center)
        origin = QPoint((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
    return QRect(origin, size);
}

QRect PictureBox::pictureRect() const
{
    if (!m_picture)
        return {};
    return fitRect(m_picture->size(), size(), m_stretch, m_proportional, m_center);
}

void PictureBox::drawNearest(QPainter &painter, const QRect &target, const QImage &image)
{
    painter.save();
    // Without smooth transform the raster engine samples the nearest source pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, image);
    painter.restore();
}

QSize PictureBox::sizeHint() const
{
    return m_picture ? m_picture->size() : QWidget::sizeHint();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    // A failed picture was reported by the paint that met the failure.
    if (!m_picture || !m_picture->failure().isEmpty())
        return;
    const QImage *image = nullptr;
    try {
        // Decodes on the first paint only; a hidden box is never painted, so never decoded.
        image = &m_picture->bitmap();
    } catch (const jpeg::Error &) {
        reportFailure(m_picture->failure());
        return;
    }
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    drawNearest(painter, target, *image);
}

void PictureBox::reportFailure(const QString &failure)
{
    // Not from inside the paint event: the error box is modal, so it opens from the event
    // loop once the paint is over.
    QMetaObject::invokeMethod(
        this, [failure] { showFailure(failure); }, Qt::QueuedConnection);
}
