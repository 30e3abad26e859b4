#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSize>
#include <QSizeF>

// How the attachment preview shows an image in its view: never past 1:1 (a small image keeps its size), a
// larger one scaled down to fit, and decoded only as large as it is shown, so that a huge picture never
// decodes at full size.
struct ImagePreviewLayout {
    double scale = 0; // shown size ÷ image size; 0 while there is nothing to show (no image or no view)
    QSizeF shownSize; // in logical pixels
    QSize decodeSize; // the size to decode the image at (the Image's sourceSize)

    static ImagePreviewLayout fit(QSize image, QSizeF view);

    friend bool operator==(const ImagePreviewLayout &, const ImagePreviewLayout &) = default;
};

// ImagePreviewLayout for the preview dialog: set imageSize and viewSize, bind to shownSize and sourceSize;
// ready is false until both are known.
class ImagePreviewFit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize NOTIFY changed)
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QSizeF shownSize READ shownSize NOTIFY changed)
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY changed)
public:
    using QObject::QObject;

    QSize imageSize() const { return m_image; }
    void setImageSize(QSize size);
    QSizeF viewSize() const { return m_view; }
    void setViewSize(QSizeF size);

    bool ready() const { return m_layout.scale > 0; }
    QSizeF shownSize() const { return m_layout.shownSize; }
    QSize sourceSize() const { return m_layout.decodeSize; }

signals:
    void changed();

private:
    void _update();

    QSize m_image;
    QSizeF m_view;
    ImagePreviewLayout m_layout;
};
