#pragma once

#include "mail/store/attachments/attachment_cache_manager.h"
#include "mailbox/reading/attachment_service.h"

#include <QStringList>
#include <QTemporaryDir>

// An attachment service over a real attachment cache in a temporary folder. Files to open go into a second
// temporary folder; instead of handing them to the system it records their paths and answers openError.
struct RecordingAttachmentService {
    QTemporaryDir data;
    QTemporaryDir temp;
    AttachmentCacheManager cache{data.path()};
    QStringList opened;
    QString openError;
    AttachmentService service{
        cache, temp.path(), [this](QString path) -> QCoro::Task<std::optional<AttachmentActionError>> {
            opened << path;
            std::optional<AttachmentActionError> error;
            if (!openError.isEmpty())
                error = AttachmentActionError{AttachmentActionError::Kind::openFailed, openError};
            co_return error;
        }};
};
