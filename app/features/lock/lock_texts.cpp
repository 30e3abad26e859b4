/*
 * Gives each lock screen and security settings message as an English and an Albanian string passed
 * to AppText::tr. The strings are built anew at each call, so a later switch of language is
 * followed by the next read.
 */
#include "features/lock/lock_texts.h"

#include "foundation/localization.h"

namespace LockTexts {

QString enterPinFormat()
{
    return AppText::tr(QStringLiteral("Enter your 4–8 digit PIN."),
                       QStringLiteral("Vendos PIN-in me 4–8 shifra."));
}

QString pinFormat()
{
    return AppText::tr(QStringLiteral("PIN must contain 4 to 8 digits."),
                       QStringLiteral("PIN-i duhet të ketë 4 deri në 8 shifra."));
}

QString pinsDiffer()
{
    return AppText::tr(QStringLiteral("PIN values do not match."), QStringLiteral("PIN-et nuk përputhen."));
}

QString incorrectPin()
{
    return AppText::tr(QStringLiteral("Incorrect PIN."), QStringLiteral("PIN i pasaktë."));
}

QString waitBeforeTrying(int seconds)
{
    // Up to and including a minute the seconds are shown as they are: 60 gives "60 s".
    if (seconds <= 60) {
        return AppText::tr(QStringLiteral("Too many wrong PINs. Try again in %1 s."),
                           QStringLiteral("Shumë PIN-e të gabuara. Provo përsëri pas %1 s."))
            .arg(seconds);
    }
    // Past a minute the wait is rounded up to whole minutes: 61 gives (61 + 59) / 60 = 2, 120
    // gives 2, and 121 gives 3.
    const int minutes = (seconds + 59) / 60;
    return AppText::tr(QStringLiteral("Too many wrong PINs. Try again in %1 min."),
                       QStringLiteral("Shumë PIN-e të gabuara. Provo përsëri pas %1 min."))
        .arg(minutes);
}

QString saveFailed()
{
    return AppText::tr(QStringLiteral("The setting could not be saved."),
                       QStringLiteral("Cilësimi nuk u ruajt."));
}

QString checkFailed()
{
    return AppText::tr(QStringLiteral("The PIN could not be checked. Try again."),
                       QStringLiteral("PIN-i nuk u kontrollua dot. Provo përsëri."));
}

} // namespace LockTexts
