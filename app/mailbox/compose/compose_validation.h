#pragma once

#include <QString>

// The answer of the checks before a message is sent: go ahead, ask first (needsConfirmation) or refuse
// (canSend false). The dialog's title and text are chosen in the language current when they are asked for.
struct ComposeValidationResult {
    enum class Issue {
        none,
        attachmentsTooLarge, // refused: more than 50 MiB of attachments
        noSubject,           // ask: the subject is blank
        missingAttachment,   // ask: the text mentions an attachment and none is attached
        emptyMessage,        // ask: no text and no attachment
    };
    Issue issue = Issue::none;

    bool canSend() const { return issue != Issue::attachmentsTooLarge; }
    bool needsConfirmation() const { return canSend() && issue != Issue::none; }
    // Empty for the plain go-ahead.
    QString title() const;
    QString message() const;

    bool operator==(const ComposeValidationResult &) const = default;
};

// The checks run before a message is sent, first rule that applies: attachments over 50 MiB in total are
// refused; then a blank subject, an attachment mentioned but missing, and an empty message each ask first.
class ComposeValidation {
public:
    static constexpr qint64 maxAttachmentBytes = 26'214'400;      // 25 MiB per file
    static constexpr qint64 maxTotalAttachmentBytes = 52'428'800; // 50 MiB together

    static ComposeValidationResult validateBeforeSend(int attachmentCount, const QString &body,
                                                      const QString &subject, qint64 totalAttachmentBytes);
    // Whether the text speaks of an attachment, in English or Albanian (a plain substring test).
    static bool _mentionsAttachment(const QString &body);
};
