/*
 * Supplies the compose screen's user-facing texts, each written as an English and an Albanian pair
 * that is handed to AppText::tr, so every function answers in the language current at the moment
 * it is called. The two switches map each ComposeMode and ComposeDraftStatus to its phrase.
 * sendingIn is the only text that carries a number, and that number is filled into both languages.
 */
#include "features/compose/compose_texts.h"

#include "foundation/localization.h"

namespace {

// Both literals are decoded as UTF-8 so that the Albanian letters in the source survive;
// AppText::tr then chooses between them. The helper sits in an anonymous namespace, so it is
// visible only in this file.
QString tr(const char *english, const char *albanian)
{
    return AppText::tr(QString::fromUtf8(english), QString::fromUtf8(albanian));
}

} // namespace

namespace ComposeTexts {

QString title(ComposeMode mode)
{
    // newMessage breaks out of the switch to share the final return, so it and any value outside
    // the listed enumerators get "New message".
    switch (mode) {
    case ComposeMode::newMessage:
        break;
    case ComposeMode::reply:
        return tr("Reply", "Përgjigju");
    case ComposeMode::replyAll:
        return tr("Reply all", "Përgjigju të gjithëve");
    case ComposeMode::forward:
        return tr("Forward", "Përcill");
    }
    return tr("New message", "Mesazh i ri");
}

QString draftStatus(ComposeDraftStatus status)
{
    // none breaks to the empty string after the switch, so the toolbar shows no status text; any
    // unlisted value ends there too.
    switch (status) {
    case ComposeDraftStatus::none:
        break;
    case ComposeDraftStatus::saved:
        return tr("Draft saved", "Drafti u ruajt");
    case ComposeDraftStatus::restored:
        return tr("Draft restored", "Drafti u rikthye");
    case ComposeDraftStatus::saving:
        return tr("Saving draft…", "Po ruhet drafti…");
    case ComposeDraftStatus::savedInDrafts:
        return tr("Saved in Drafts", "U ruajt te Drafts");
    case ComposeDraftStatus::savedOnDevice:
        return tr("Draft saved on this device only", "Drafti u ruajt vetëm në këtë pajisje");
    case ComposeDraftStatus::notSaved:
        return tr("Draft not saved", "Drafti nuk u ruajt");
    }
    return {};
}

QString sendingIn(int seconds)
{
    // Only exactly 1 takes the singular sentence. Every other count, including 0 or a negative
    // one, takes the plural form: 5 gives "Sending in 5 seconds...".
    if (seconds == 1)
        return tr("Sending in 1 second...", "Po dërgohet pas 1 sekonde...");
    // The number is substituted into each language separately before the pair is handed to
    // AppText::tr.
    return AppText::tr(QStringLiteral("Sending in %1 seconds...").arg(seconds),
                       QStringLiteral("Po dërgohet pas %1 sekondash...").arg(seconds));
}

QString cannotSend()
{
    return tr("Cannot send", "Nuk mund të dërgohet");
}

QString scheduleWithAttachments()
{
    return tr(
        "Scheduled emails cannot carry attachments yet. Send it now or remove the attachments.",
        "Email-et e planifikuara nuk mbajnë dot ende bashkëngjitje. Dërgoje tani ose hiqi bashkëngjitjet.");
}

QString chooseFutureTime()
{
    return tr("Choose a future time.", "Zgjidh një orë në të ardhmen.");
}

QString notScheduled()
{
    return tr("The email could not be scheduled. It is still here.",
              "Emaili nuk u planifikua dot. Është ende këtu.");
}

QString templateSaved()
{
    return tr("Template saved.", "Template-i u ruajt.");
}

QString templateNotSaved()
{
    return tr("The template could not be saved.", "Template-i nuk u ruajt dot.");
}

QString sent()
{
    return tr("Email sent.", "Emaili u dërgua.");
}

QString scheduled()
{
    return tr("Email scheduled.", "Emaili u planifikua.");
}

QString editScheduledTitle()
{
    return tr("Edit scheduled email", "Ndrysho emailin e planifikuar");
}

QString scheduledChangesKept()
{
    return tr("Changes saved. The email is still scheduled.",
              "Ndryshimet u ruajtën. Emaili mbetet i planifikuar.");
}

QString scheduledChangesNotKept()
{
    return tr("The changes could not be saved. They are still here.",
              "Ndryshimet nuk u ruajtën dot. Janë ende këtu.");
}

QString scheduledCopyNotRemoved()
{
    return tr("The email was sent, but it is still listed under Scheduled: cancel it there.",
              "Emaili u dërgua, por është ende te Të planifikuara: anuloje atje.");
}

QString sentBookkeepingWarning()
{
    return tr("The email was sent, but this device could not update its draft or recent recipients.",
              "Emaili u dërgua, por kjo pajisje nuk përditësoi dot draftin ose marrësit e fundit.");
}

// Ends in ": " so that the caller can append the reason directly after it.
QString draftSavedOnDeviceOnly()
{
    return tr("The draft was saved on this device only: ", "Drafti u ruajt vetëm në këtë pajisje: ");
}

// Like draftSavedOnDeviceOnly, ends in ": " for a reason appended by the caller.
QString draftNotSaved()
{
    return tr("The draft was not saved: ", "Drafti nuk u ruajt: ");
}

} // namespace ComposeTexts
