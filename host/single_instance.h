#pragma once

#include <QObject>

#include <memory>

class QLocalSocket;

// One running instance per user session. The first instance owns the guard for its whole life and
// listens for show requests; a later start hands over to it (asking for the window unless it was started
// hidden) and ends. When the guard cannot be set up the program runs unprotected.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { First, HandedOver, Unprotected };

    // The message a second start sends to ask the running instance for its window.
    static constexpr const char *kShowWindowMessage = "VontariMail.ShowWindow";

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome acquire(bool startMinimized);

signals:
    // Another start asked for the window.
    void showRequested();

private:
    void onRequestData(QLocalSocket *socket);

    struct Private;
    std::unique_ptr<Private> d;
};
