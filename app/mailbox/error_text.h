#pragma once

#include <QString>
#include <exception>

// The user-facing text of a failure: a service error's message, else the exception's own text.
QString errorTextOf(std::exception_ptr error);
