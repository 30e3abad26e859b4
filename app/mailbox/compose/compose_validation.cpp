/*
 * Decides, just before a send, whether the message goes out, needs the user's confirmation or is
 * refused, and supplies the dialog title and text for each outcome in English or Albanian.
 * validateBeforeSend applies its rules in a fixed order and returns the first one that matches.
 * title and message then map that single issue to text through AppText::tr.
 */
#include "mailbox/compose/compose_validation.h"

#include "foundation/localization.h"

#include <QStringList>

QString ComposeValidationResult::title() const
{
    // Every enum case returns; the empty return after the switch covers a value outside the enum.
    switch (issue) {
    case Issue::none:
        return {};
    case Issue::attachmentsTooLarge:
        return AppText::tr(QStringLiteral("Attachments are too large"),
                           QStringLiteral("Bashkëngjitjet janë shumë të mëdha"));
    case Issue::noSubject:
        return AppText::tr(QStringLiteral("Send without a subject?"), QStringLiteral("Dërgo pa subjekt?"));
    case Issue::missingAttachment:
        return AppText::tr(QStringLiteral("Missing attachment?"), QStringLiteral("Mungon bashkëngjitja?"));
    case Issue::emptyMessage:
        return AppText::tr(QStringLiteral("Send an empty message?"), QStringLiteral("Dërgo mesazh bosh?"));
    }
    return {};
}

QString ComposeValidationResult::message() const
{
    switch (issue) {
    case Issue::none:
        return {};
    case Issue::attachmentsTooLarge:
        return AppText::tr(QStringLiteral("Attachments cannot be larger than 50 MB in total."),
                           QStringLiteral("Madhësia totale e bashkëngjitjeve nuk mund të kalojë 50 MB."));
    case Issue::noSubject:
        return AppText::tr(QStringLiteral("This email has no subject. Send it anyway?"),
                           QStringLiteral("Ky email nuk ka subjekt. Dëshiron ta dërgosh gjithsesi?"));
    case Issue::missingAttachment:
        return AppText::tr(
            QStringLiteral("The message mentions an attachment, but no file is attached."),
            QStringLiteral("Mesazhi përmend një bashkëngjitje, por nuk ka asnjë skedar të bashkëngjitur."));
    case Issue::emptyMessage:
        return AppText::tr(QStringLiteral("The message has no text or attachments. Send it anyway?"),
                           QStringLiteral("Mesazhi nuk ka tekst ose bashkëngjitje. Dëshiron ta dërgosh?"));
    }
    return {};
}

bool ComposeValidation::_mentionsAttachment(const QString &body)
{
    // These are lowercase stems tested as plain substrings, so "attach" alone already matches
    // "attached", "attachment" and any longer word that contains it.
    static const QStringList words = {
        QStringLiteral("attach"),      QStringLiteral("attached"),    QStringLiteral("attachment"),
        QStringLiteral("bashkëngjit"), QStringLiteral("bashkengjit"), QStringLiteral("skedarin"),
        QStringLiteral("dokumentin"),
    };
    const QString lower = body.toLower();
    for (const QString &word : words) {
        // The body is lowercased before the test and the words are already lowercase, so
        // "Attached" matches too.
        if (lower.contains(word))
            return true;
    }
    return false;
}

ComposeValidationResult ComposeValidation::validateBeforeSend(int attachmentCount, const QString &body,
                                                              const QString &subject,
                                                              qint64 totalAttachmentBytes)
{
    using Issue = ComposeValidationResult::Issue;
    // Size is checked first so a refusal is never hidden behind a question: 60 MiB of attachments
    // with a blank subject answers attachmentsTooLarge. Exactly 52,428,800 bytes still passes,
    // because the test is strictly greater.
    if (totalAttachmentBytes > maxTotalAttachmentBytes)
        return {Issue::attachmentsTooLarge};
    if (subject.trimmed().isEmpty())
        return {Issue::noSubject};
    // Applies only when nothing is attached; a body saying "see attached" with one file passes
    // this rule.
    if (attachmentCount == 0 && _mentionsAttachment(body))
        return {Issue::missingAttachment};
    // A body of only whitespace counts as empty. A body that mentions an attachment has already
    // returned above.
    if (attachmentCount == 0 && body.trimmed().isEmpty())
        return {Issue::emptyMessage};
    return {Issue::none};
}
