#pragma once

#include <QString>

#include <stdexcept>

// Why an attachment action (resolve, open, save) failed. The user's text is chosen when it is shown.
struct AttachmentActionError {
    enum class Kind {
        noMessage,        // no open message to take the attachment from
        notCached,        // neither in the cache nor carried by the message
        cancelled,        // the save dialog was cancelled
        riskNotAccepted,  // a blocked attachment was to be opened without the user's confirmation
        unsafeFolder,     // the attachments folder is a link or belongs to someone else (detail: the folder)
        folderNotCreated, // detail: the folder
        notWritten,       // detail: the system's description, when it gave one
        noApplication,    // no application took the file
        openFailed,       // the opener's own description in detail, when it gave one
    };
    Kind kind = Kind::openFailed;
    QString detail;

    // The text for the user in the current language.
    QString text() const;

    bool operator==(const AttachmentActionError &) const = default;
};

// The one failure of an attachment action.
class AttachmentActionException : public std::runtime_error {
public:
    explicit AttachmentActionException(AttachmentActionError error);
    const AttachmentActionError &error() const { return m_error; }
    // The text for the user in the current language.
    QString message() const { return m_error.text(); }

private:
    AttachmentActionError m_error;
};
