/*
 * A Qt Quick item that downloads one image from its source URL through the QML engine's network
 * access manager and paints it clipped to a circle. Loading starts at componentComplete and again
 * on each later source change. Each load aborts and discards the reply before it, and _finished
 * ignores any reply that is no longer current. Status moves from Null through Loading to Ready or
 * Error and signals only real changes.
 */
#include "sender_avatar_picture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace {

// Pictures larger than this are not avatars.
constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;

} // namespace

SenderAvatarPicture::SenderAvatarPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

SenderAvatarPicture::~SenderAvatarPicture()
{
    // The QPointer is null once the reply has been deleted, so only a live download is aborted.
    if (m_reply)
        m_reply->abort();
}

void SenderAvatarPicture::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    // Before the component is complete, the source is only stored; componentComplete does the
    // first load.
    if (isComponentComplete())
        _load();
}

void SenderAvatarPicture::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    _load();
}

void SenderAvatarPicture::_load()
{
    if (m_reply) {
        // Disconnected before the abort, because aborting makes the old reply emit finished, and
        // that must not reach _finished.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // The old picture is cleared at once, so a new source never shows the previous image while it
    // loads.
    m_image = QImage();
    update();
    QQmlEngine *engine = qmlEngine(this);
    // No source gives Null. A source with no engine or no manager gives Error, as for an item
    // created outside a QML engine.
    if (m_source.isEmpty() || !engine || !engine->networkAccessManager()) {
        _setStatus(m_source.isEmpty() ? Null : Error);
        return;
    }
    _setStatus(Loading);
    QNetworkRequest request(m_source);
    // The transfer fails with an error after 15 seconds without data.
    request.setTransferTimeout(15000);
    m_reply = engine->networkAccessManager()->get(request);
    // The reply is captured by value so _finished can tell a stale reply from the current one.
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] { _finished(reply); });
}

void SenderAvatarPicture::_finished(QNetworkReply *reply)
{
    // Every finished reply is scheduled for deletion, including one that has already been
    // replaced.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    // A reply without an HTTP status, such as one for a file: source, reads as 0 and is accepted.
    // Any other status than 200, e.g. 404, gives Error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    // A body larger than kMaxPictureBytes is refused outright; otherwise at most that many bytes
    // are read and decoded. Data that does not decode leaves the image null and gives Error.
    if (reply->error() == QNetworkReply::NoError && (status == 0 || status == 200) &&
        reply->bytesAvailable() <= kMaxPictureBytes)
        image.loadFromData(reply->read(kMaxPictureBytes));
    if (image.isNull()) {
        _setStatus(Error);
        return;
    }
    m_image = image;
    update();
    _setStatus(Ready);
}

void SenderAvatarPicture::_setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void SenderAvatarPicture::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box = boundingRect();
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    // The white fill shows through the transparent parts of the picture.
    painter->fillRect(box, Qt::white);
    // Scaled to cover the circle, centred.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
    painter->drawImage(target, m_image);
}
