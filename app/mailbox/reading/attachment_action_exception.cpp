/*
 * Turns an attachment action failure into text. The user's message is chosen per kind in the
 * current language, and the detail is appended or substituted where the kind carries one. A fixed
 * English text built from the numeric kind and the detail feeds the std::runtime_error base.
 */
#include "mailbox/reading/attachment_action_exception.h"

#include "foundation/localization.h"

namespace {

// The kind is printed as its integer; for example, notCached gives "attachment action failed (1):
// " followed by the detail.
std::string describe(const AttachmentActionError &error)
{
    return "attachment action failed (" + std::to_string(int(error.kind)) +
           "): " + error.detail.toStdString();
}

} // namespace

QString AttachmentActionError::text() const
{
    using K = Kind;
    switch (kind) {
    case K::noMessage:
        // This text is returned untranslated in both languages and is the same text as
        // AttachmentAction::noMessageText.
        return QStringLiteral("Nuk u gjet mesazhi i attachment-it.");
    case K::notCached:
        return AppText::tr(
            QStringLiteral("The attachment is not cached and needs an internet connection."),
            QStringLiteral("Attachment-i nuk gjendet në cache dhe duhet lidhje me internetin."));
    case K::cancelled:
        return AppText::tr(QStringLiteral("Saving was cancelled."), QStringLiteral("Ruajtja u anulua."));
    case K::riskNotAccepted:
        return AppText::tr(QStringLiteral("This attachment can harm your computer and was not opened."),
                           QStringLiteral("Ky attachment mund të dëmtojë kompjuterin tënd dhe nuk u hap."));
    case K::unsafeFolder:
        return AppText::tr(QStringLiteral("The attachment folder is not safe to use: "),
                           QStringLiteral("Dosja e attachment-eve nuk është e sigurt: ")) +
               detail;
    case K::folderNotCreated:
        return AppText::tr(QStringLiteral("The folder could not be created: "),
                           QStringLiteral("Dosja nuk u krijua dot: ")) +
               detail;
    case K::notWritten:
        return AppText::tr(QStringLiteral("The file could not be written."),
                           QStringLiteral("Skedari nuk u shkrua dot.")) +
               (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'));
    case K::noApplication:
        return AppText::tr(
            QStringLiteral(
                "No application on this computer opens this type of file. Save it and open it yourself."),
            QStringLiteral(
                "Asnjë aplikacion në këtë kompjuter nuk e hap këtë lloj skedari. Ruaje dhe hape vetë."));
    case K::openFailed:
        // A non-empty detail replaces the fallback text entirely instead of being appended to it.
        return detail.isEmpty() ? AppText::tr(QStringLiteral("The attachment could not be opened."),
                                              QStringLiteral("Attachment-i nuk mund të hapej."))
                                : detail;
    }
    // Reached only for a kind value outside the listed cases, such as one cast from an integer;
    // the raw detail is shown.
    return detail;
}

// The base is built from describe(error) before m_error takes the moved error, so the what() text
// sees the intact detail.
AttachmentActionException::AttachmentActionException(AttachmentActionError error)
    : std::runtime_error(describe(error)), m_error(std::move(error))
{}
