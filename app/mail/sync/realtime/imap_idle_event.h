#pragma once

#include <QString>

// A change the server reported in an account's inbox while its IDLE connection was open. Receivers use it
// only as a "something changed" signal; the kind and account are there for diagnostics.
struct ImapIdleEvent {
    enum class Kind { newMessage, messagesVanished, flagsUpdated };

    QString accountKey;
    Kind kind = Kind::newMessage;

    bool operator==(const ImapIdleEvent &) const = default;
};
