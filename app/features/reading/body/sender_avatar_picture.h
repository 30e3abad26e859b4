#pragma once

#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QUrl>

class QNetworkReply;

// A picture from the network drawn as a circle on white, scaled to cover it. Loaded through the QML
// engine's network access; status tells the avatar when to show it and when it failed.
class SenderAvatarPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit SenderAvatarPicture(QQuickItem *parent = nullptr);
    ~SenderAvatarPicture() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    Status status() const { return m_status; }

    void paint(QPainter *painter) override;
    void componentComplete() override;

signals:
    void sourceChanged();
    void statusChanged();

private:
    void _load();
    void _finished(QNetworkReply *reply);
    void _setStatus(Status status);

    QUrl m_source;
    Status m_status = Null;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
};
