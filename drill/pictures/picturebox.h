// Shows one Picture in a box, fitted by the box's properties. Meant to be placed from
// Qt Designer, so everything it needs can be set through properties.
#pragma once

#include "picture.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class QPainter;

class PictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool proportional READ proportional WRITE setProportional)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
    Q_PROPERTY(bool center READ center WRITE setCenter)
    Q_PROPERTY(QString source READ source WRITE setSource)

public:
    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    bool proportional() const { return m_proportional; }
    void setProportional(bool on);
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool center() const { return m_center; }
    void setCenter(bool on);

    QString source() const { return m_source; }
    // Loads a Qt resource (e.g. ":/pictures/picture1.jpg") and reads its header only.
    // Throws (std::runtime_error or jpeg::Error) if it cannot be read; the box is then left
    // as it was, and the exception reaches whoever builds the window.
    void setSource(const QString &path);
    // Same, for bytes already in memory; the source becomes empty.
    void setJpegData(const QByteArray &bytes);

    // Once its decode has failed (Picture::failure), the box paints nothing.
    Picture *picture() const { return m_picture.get(); }

    // Where the picture goes, in widget coordinates.
    QRect pictureRect() const;
    static QRect fitRect(QSize picture, QSize box, bool stretch, bool proportional, bool center);
    // Draws image into target by nearest-neighbour sampling, replacing what is beneath.
    static void drawNearest(QPainter &painter, const QRect &target, const QImage &image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reportFailure(const QString &failure);

    std::unique_ptr<Picture> m_picture;
    QString m_source;
    bool m_proportional = false;
    bool m_stretch = false;
    bool m_center = false;
};
