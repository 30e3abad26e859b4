#pragma once

#include "foundation/api_exception.h"

#include <QString>

// The user's words for a failed provisioning request, in the current language: the one place the screens
// that talk to the provisioning API (sign-in, add account, problem report) turn its failures into text.
class ApiErrorText {
public:
    static QString of(const ApiError &error);
};
