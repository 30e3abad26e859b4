#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// The few seconds after Send in which the message can still be taken back. start() opens the window;
// it ends with decided(true) when the time ran out, or decided(false) after undo(), whichever comes first
// (once per start). secondsLeft counts down once a second for the screen's countdown.
class UndoSendWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)

public:
    static constexpr std::chrono::milliseconds defaultDuration{5000};

    explicit UndoSendWindow(QObject *parent = nullptr);

    std::chrono::milliseconds duration() const { return m_duration; }
    // For the next start().
    void setDuration(std::chrono::milliseconds duration) { m_duration = duration; }

    // Opens the window; nothing while it is open.
    void start();
    // Takes the message back: decided(false). Nothing while the window is closed.
    void undo();

    bool isOpen() const { return m_open; }
    // Whole seconds left, rounded up; 0 while closed.
    int secondsLeft() const { return m_secondsLeft; }

signals:
    void decided(bool send);
    void openChanged();
    void secondsLeftChanged();

private:
    void _finish(bool send);
    void _tick();

    std::chrono::milliseconds m_duration = defaultDuration;
    QTimer m_end;
    QTimer m_countdown;
    bool m_open = false;
    int m_secondsLeft = 0;
};
