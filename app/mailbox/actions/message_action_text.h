#pragma once

#include "mailbox/actions/message_action_notice.h"

#include <QString>

// The words of the message actions in the current language: notices, the undo button, the dialogs.
namespace MessageActionText {

QString of(const MessageActionNotice &notice);
QString undo();
QString moveDialogTitle();
QString blockTitle();
QString blockText(const QString &address);
QString cancel();
QString block();

} // namespace MessageActionText
