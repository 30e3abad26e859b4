#pragma once

#include <QObject>

class VontariMailApp;

// Keeps the root's "system" theme with the operating system: when the platform's palette changes (a
// switch between light and dark), the root is told whether the system now prefers dark.
class SystemThemeWatcher : public QObject {
    Q_OBJECT

public:
    explicit SystemThemeWatcher(VontariMailApp &app, QObject *parent = nullptr);

    // Dark when the application palette's window colour is dark.
    static bool systemPrefersDark();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VontariMailApp &m_app;
};
