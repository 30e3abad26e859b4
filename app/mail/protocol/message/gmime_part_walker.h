#pragma once

// Walks a GMime part tree into flattened MimePart values. Only the MIME wrapper's sources include this.

#include "mail/protocol/message/mime_parse_limits.h"
#include "mail/protocol/records/mime_part.h"

#include <QList>

#include "mail/protocol/message/gmime_include.h"

class GMimePartWalker {
public:
    explicit GMimePartWalker(const MimeParseLimits &limits) : m_limits(limits) {}

    void walk(GMimeObject *object, int depth = 0);
    QList<MimePart> takeParts() { return std::move(m_parts); }

private:
    void addLeaf(GMimeObject *object, int depth);
    void addMessagePart(GMimeMessagePart *part, int depth);
    QByteArray decodedContent(GMimePart *part);
    QByteArray serialized(GMimeObject *object);
    bool full() const { return m_parts.size() >= m_limits.maxParts; }

    MimeParseLimits m_limits;
    QList<MimePart> m_parts;
    qint64 m_decodedBytes = 0;
};
