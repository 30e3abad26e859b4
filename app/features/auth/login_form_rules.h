#pragma once

#include "foundation/account/login_result.h"

#include <QString>

// The sign-in forms' field rules and the texts they show. Every function answers in the current language
// (AppText); a valid field answers an empty message.
namespace LoginFormRules {

// Sign-in screen: the trimmed address holds an at sign and is longer than 4 characters.
QString signInEmailError(const QString &email);
QString signInPasswordError(const QString &password);

// Add-account dialog: the trimmed address looks like local@domain.tld.
QString addAccountEmailError(const QString &email);
QString addAccountPasswordError(const QString &password);

// What the sign-in screen shows for any failure that is not the provisioning API's own error.
QString connectionFailedText();

// What the add-account dialog shows for a sign-in answer that lacks a part (the same text in both languages).
QString missingPartText(LoginFormatError::MissingPart part);

// A failure's text without a leading "SomethingException:" and the blanks after it.
QString withoutExceptionPrefix(const QString &text);

} // namespace LoginFormRules
