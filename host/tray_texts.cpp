/*
 * Builds every tray text for one language and unread count, choosing each English or Albanian
 * string with pick. Balloon texts are cut to their limits by limitedText.
 */
#include "tray_texts.h"

namespace {
QString pick(bool albanian, const char *english, const char *albanianText)
{
    return albanian ? QString::fromUtf8(albanianText) : QString::fromUtf8(english);
}
} // namespace

TrayTexts TrayTexts::forLanguage(bool albanian, int unread)
{
    TrayTexts texts;
    texts.tooltip = QStringLiteral("Vontari Mail");
    // A count of 0 or below leaves only the program name; 1 takes the singular form; 5 gives
    // "Vontari Mail – 5 unread emails".
    if (unread == 1)
        texts.tooltip += pick(albanian, " – 1 unread email", " – 1 email i palexuar");
    else if (unread > 1)
        texts.tooltip += QStringLiteral(" – ") + QString::number(unread) +
                         pick(albanian, " unread emails", " email-e të palexuara");
    texts.openItem = pick(albanian, "Open Vontari Mail", "Hap Vontari Mail");
    texts.quitItem = pick(albanian, "Quit Vontari Mail", "Dil nga Vontari Mail");
    texts.balloonTitle =
        limitedText(pick(albanian, "Vontari Mail is still running", "Vontari Mail vazhdon të punojë"),
                    kBalloonTitleLimit);
    texts.balloonText = limitedText(
        pick(albanian,
             "You will get notifications for new emails. Click the icon next to the clock to open it, or "
             "right-click -> Quit.",
             "Do të marrësh njoftime për email-et e reja. Kliko ikonën pranë orës për ta hapur, ose kliko me "
             "të djathtën -> Dil."),
        kBalloonTextLimit);
    return texts;
}

QString limitedText(const QString &text, int limit)
{
    // A limit of zero or below yields an empty text.
    if (limit <= 0)
        return {};
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // With limit 64, if unit 63 is a high surrogate, the cut is made at 63 so that no half pair is
    // left behind.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}
