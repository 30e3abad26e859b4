#pragma once

#include "mailbox/compose/compose_mode.h"

#include <QString>

// Where the draft of the open compose screen stands, as its toolbar shows it.
enum class ComposeDraftStatus {
    none,
    saved,         // kept on this device
    restored,      // filled from the copy kept on this device
    saving,        // a save is pending or under way
    savedInDrafts, // saved in the server's Drafts folder
    savedOnDevice, // the server refused it, the copy on this device is kept
    notSaved,      // kept nowhere: the text is only on the screen
};

// The compose screen's texts that its view model chooses, in the language current when they are asked for.
namespace ComposeTexts {
QString title(ComposeMode mode);
QString draftStatus(ComposeDraftStatus status);
// The undo countdown: "Sending in 5 seconds...".
QString sendingIn(int seconds);
QString cannotSend();
QString scheduleWithAttachments();
QString chooseFutureTime();
QString notScheduled();
QString templateSaved();
QString templateNotSaved();
QString sent();
QString scheduled();
// The message went out, but this device still holds its draft or did not learn its recipients.
QString sentBookkeepingWarning();
// A scheduled message opened for editing: the screen's title, and what became of its changes.
QString editScheduledTitle();
QString scheduledChangesKept();
QString scheduledChangesNotKept();
// The message went out from the screen, but its scheduled copy is still stored.
QString scheduledCopyNotRemoved();
QString draftSavedOnDeviceOnly();
QString draftNotSaved();
} // namespace ComposeTexts
