#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

// Measures how late the event loop of the thread it lives on serves a 1 ms precise timer: every tick
// records (time since the previous tick - interval), so a busy loop shows up as large values.
class LoopLatencyProbe : public QObject {
    Q_OBJECT

public:
    struct Figures {
        int samples = 0;
        double p50Ms = 0;
        double p99Ms = 0;
        double maxMs = 0;
        int over16Ms = 0;     // ticks later than one 60 Hz frame
        double stalledMs = 0; // the lateness of those ticks, summed
    };

    explicit LoopLatencyProbe(QObject *parent = nullptr);
    void start();
    void stop();
    Figures figures() const;

private:
    void _tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_lateMs;
};
