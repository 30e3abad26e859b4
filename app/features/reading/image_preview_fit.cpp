/*
 * Works out how large a preview image is shown and decoded. ImagePreviewFit recomputes that layout
 * whenever either input size really changes.
 */
#include "image_preview_fit.h"

#include <algorithm>

ImagePreviewLayout ImagePreviewLayout::fit(QSize image, QSizeF view)
{
    if (image.isEmpty() || view.isEmpty())
        return {};
    // Example: a 4000×3000 image in an 800×800 view gives scale 0.2 and is shown and decoded at
    // 800×600.
    const double scale = std::min({1.0, view.width() / image.width(), view.height() / image.height()});
    if (scale >= 1.0)
        return {1.0, QSizeF(image), image};
    const QSizeF shown(image.width() * scale, image.height() * scale);
    // The decode size is rounded and kept at least 1×1, so a very thin image never asks for a zero
    // side.
    return {scale, shown, QSize(std::max(1, qRound(shown.width())), std::max(1, qRound(shown.height())))};
}

void ImagePreviewFit::setImageSize(QSize size)
{
    if (size == m_image)
        return;
    m_image = size;
    _update();
}

void ImagePreviewFit::setViewSize(QSizeF size)
{
    if (size == m_view)
        return;
    m_view = size;
    _update();
}

void ImagePreviewFit::_update()
{
    m_layout = ImagePreviewLayout::fit(m_image, m_view);
    emit changed();
}
