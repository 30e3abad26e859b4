#pragma once

#include <stdexcept>
#include <string>

// A failed SQLite call: the primary result code and SQLite's own message.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string &message) : std::runtime_error(message), m_code(code) {}

    int code() const { return m_code; }
    // The file is not a database, or its pages are damaged.
    bool isDamagedFile() const;

private:
    int m_code;
};
