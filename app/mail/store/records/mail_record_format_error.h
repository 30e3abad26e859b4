#pragma once

#include <stdexcept>
#include <string>

// A cached record's JSON map holds a value of the wrong JSON type (a text where a number belongs, ...).
class MailRecordFormatError : public std::runtime_error {
public:
    explicit MailRecordFormatError(const std::string &what) : std::runtime_error(what) {}
};
