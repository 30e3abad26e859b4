#pragma once

#include <QRgb>
#include <QString>

// The colour of an account's avatar, list rows and reader header.
class AccountColor {
public:
    // The sum of the address's UTF-16 code units modulo 5 picks one of five palette colours (ARGB).
    static QRgb _avatarColor(const QString &address);
};
