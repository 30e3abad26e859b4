#pragma once

#include "tray_texts.h"

// What the main window needs from the notification-area icon: make sure it is there, remove it, show
// the one balloon, and switch its texts.
class TrayPresence {
public:
    virtual ~TrayPresence() = default;

    // Adds the icon when it is missing; true while the icon is present.
    virtual bool ensurePresent() = 0;
    virtual void remove() = 0;
    virtual void showBalloon(const QString &title, const QString &text) = 0;
    // Texts for menus and balloons shown from now on.
    virtual void setTexts(const TrayTexts &texts) = 0;
};
