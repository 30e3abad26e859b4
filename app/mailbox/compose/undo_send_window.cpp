/*
 * Times the undo window with two timers: a single-shot one that ends it and sends, and a
 * one-second countdown that refreshes secondsLeft from the single-shot's remaining time. _finish
 * stops both timers, closes the window and emits decided once per start.
 */
#include "mailbox/compose/undo_send_window.h"

#include <algorithm>

namespace {

int wholeSecondsIn(qint64 milliseconds)
{
    // Rounds up so a fraction shows as a full second: 4001 ms gives 5, and 0 or a negative time
    // gives 0.
    return static_cast<int>((std::max<qint64>(milliseconds, 0) + 999) / 1000);
}

} // namespace

UndoSendWindow::UndoSendWindow(QObject *parent) : QObject(parent)
{
    m_end.setSingleShot(true);
    m_countdown.setInterval(1000);
    connect(&m_end, &QTimer::timeout, this, [this] { _finish(true); });
    connect(&m_countdown, &QTimer::timeout, this, &UndoSendWindow::_tick);
}

void UndoSendWindow::start()
{
    if (m_open)
        return;
    m_open = true;
    m_secondsLeft = wholeSecondsIn(m_duration.count());
    m_end.start(m_duration);
    m_countdown.start();
    emit openChanged();
    emit secondsLeftChanged();
}

void UndoSendWindow::undo()
{
    if (m_open)
        _finish(false);
}

void UndoSendWindow::_tick()
{
    const int left = wholeSecondsIn(m_end.remainingTime());
    // Signals only on a change; because each tick reads the real remaining time, the count does
    // not drift.
    if (left == m_secondsLeft)
        return;
    m_secondsLeft = left;
    emit secondsLeftChanged();
}

void UndoSendWindow::_finish(bool send)
{
    m_end.stop();
    m_countdown.stop();
    m_open = false;
    m_secondsLeft = 0;
    emit openChanged();
    emit secondsLeftChanged();
    emit decided(send);
}
