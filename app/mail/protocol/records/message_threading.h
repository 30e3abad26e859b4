#pragma once

#include <QString>
#include <QStringList>

struct MimeMessage;

// Where an outgoing reply or forward sits in its conversation: the In-Reply-To and References headers other
// mail programs thread by. Ids are bare (no angle brackets); empty when the message starts a conversation.
struct MessageThreading {
    QString inReplyTo;
    QStringList references;

    // The threading of an answer to source (RFC 5322 section 3.6.4): In-Reply-To is the source's Message-ID;
    // References are the source's References (without them, its In-Reply-To when that names exactly one
    // message) followed by its Message-ID, unusable ids left out and the oldest ids after the first dropped
    // past maxReferences. Empty when the source has no usable Message-ID.
    static MessageThreading replyTo(const MimeMessage &source);
    // An id that can be written between angle brackets: not empty, at most maxIdLength characters, printable
    // ASCII only (no white space, line breaks or control characters) and no angle brackets.
    static bool isUsableId(const QString &id);

    bool isEmpty() const { return inReplyTo.isEmpty() && references.isEmpty(); }

    static constexpr qsizetype maxReferences = 20;
    static constexpr qsizetype maxIdLength = 250;

    bool operator==(const MessageThreading &) const = default;
};
