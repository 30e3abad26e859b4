/*
 * Picks an avatar colour by summing the address's UTF-16 code units.
 */
#include "mailbox/presentation/account_color.h"

#include <array>

QRgb AccountColor::_avatarColor(const QString &address)
{
    static constexpr std::array<QRgb, 5> palette{0xFF304FFE, 0xFF7C4DFF, 0xFFE91E63, 0xFF00A8F3, 0xFF00A884};
    quint64 sum = 0;
    for (const QChar unit : address)
        sum += unit.unicode();
    // Example: "ab" sums 97 + 98 = 195, and 195 % 5 = 0 picks the first colour.
    return palette[sum % palette.size()];
}
