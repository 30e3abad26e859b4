#pragma once

#include <QObject>

// Notices from the desktop session that the host reacts to: the session is ending (the process must
// quit without blocking it) and the taskbar was recreated (the tray icon must be added again).
class SessionEvents final : public QObject {
    Q_OBJECT
public:
    explicit SessionEvents(QObject *parent = nullptr);
    ~SessionEvents() override;

signals:
    void sessionEnding();
    void taskbarCreated();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
