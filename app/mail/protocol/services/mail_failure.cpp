/*
 * Wraps a MailError value and keeps its description as the what() text.
 */
#include "mail/protocol/services/mail_failure.h"

MailFailure::MailFailure(MailError error)
    : m_error(std::move(error)), m_what(m_error.describe().toStdString())
{}
