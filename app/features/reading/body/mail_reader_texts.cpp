/*
 * Supplies the reader's fixed texts in English or Albanian. pick chooses between two UTF-8
 * literals by the flag, and each function builds one string or one key-to-text map for QML. all
 * gathers the view texts, and its image entries depend on whether remote images are loaded. The
 * link functions serve MailLinkPrompt's question, warning and failure message.
 */
#include "mail_reader_texts.h"

namespace {

// Both literals are read as UTF-8, so Albanian letters such as ë and ç come through unchanged.
QString pick(bool albanian, const char *english, const char *shqip)
{
    return albanian ? QString::fromUtf8(shqip) : QString::fromUtf8(english);
}

} // namespace

QString MailReaderTexts::blockedImageText(bool albanian)
{
    return pick(albanian, "External image blocked", "Imazh i jashtëm i bllokuar");
}

QString MailReaderTexts::largeMessageTitle(bool albanian, qsizetype htmlLength)
{
    // Rounds up to whole units of 1024: a length of 1025 gives 2 KB, 1024 gives 1 KB, and 0 gives
    // 0 KB.
    const qsizetype kb = (htmlLength + 1023) / 1024;
    return pick(albanian, "Large email (", "Email i madh (") + QString::number(kb) + QStringLiteral(" KB)");
}

QVariantMap MailReaderTexts::all(bool albanian, qsizetype htmlLength, bool remoteImagesLoaded)
{
    const bool sq = albanian;
    // imagesChip tells the current state, while imagesTooltip names the action that would change
    // it. Loaded images give "Images loaded" and "Hide images".
    return {
        {QStringLiteral("original"), pick(sq, "Original", "Origjinale")},
        {QStringLiteral("originalTooltip"), pick(sq, "Original view", "Pamja origjinale")},
        {QStringLiteral("light"), pick(sq, "Light", "E çelët")},
        {QStringLiteral("lightTooltip"), pick(sq, "Light view", "Pamje e çelët")},
        {QStringLiteral("dark"), pick(sq, "Dark", "E errët")},
        {QStringLiteral("darkTooltip"), pick(sq, "Dark view", "Pamje e errët")},
        {QStringLiteral("imagesChip"), remoteImagesLoaded ? pick(sq, "Images loaded", "Imazhet u ngarkuan")
                                                          : pick(sq, "Load images", "Ngarko imazhet")},
        {QStringLiteral("plainText"), pick(sq, "Plain text", "Tekst i thjeshtë")},
        {QStringLiteral("showImages"), pick(sq, "Show images", "Shfaq imazhet")},
        {QStringLiteral("imagesTooltip"), remoteImagesLoaded ? pick(sq, "Hide images", "Fshih imazhet")
                                                             : pick(sq, "Show images", "Shfaq imazhet")},
        {QStringLiteral("largeTitle"), largeMessageTitle(sq, htmlLength)},
        {QStringLiteral("largeText"),
         pick(sq, "For better performance, the complete HTML body is rendered only when you open it.",
              "Për performancë më të mirë, përmbajtja e plotë HTML shfaqet vetëm kur e hapni.")},
        {QStringLiteral("showFull"), pick(sq, "Show full email", "Shfaq emailin e plotë")},
        {QStringLiteral("blockedImage"), blockedImageText(sq)},
    };
}

QVariantMap MailReaderTexts::linkQuestion(bool albanian)
{
    return {
        {QStringLiteral("title"), pick(albanian, "Open link?", "Të hapet lidhja?")},
        {QStringLiteral("lead"), pick(albanian, "This link leads to:", "Kjo lidhje të çon te:")},
        {QStringLiteral("open"), pick(albanian, "Open", "Hap")},
        {QStringLiteral("cancel"), pick(albanian, "Cancel", "Anulo")},
    };
}

QString MailReaderTexts::linkWarning(bool albanian, const QString &textHost, const QString &destinationHost)
{
    // The two-argument arg fills both places in one pass, so a "%1" inside the text's host is not
    // replaced again.
    return pick(albanian, "The link text shows %1, but the link leads to %2.",
                "Teksti i lidhjes tregon %1, por lidhja të çon te %2.")
        .arg(textHost, destinationHost);
}

QString MailReaderTexts::linkFailed(bool albanian)
{
    return pick(albanian, "The link could not be opened.", "Lidhja nuk mund të hapej.");
}
