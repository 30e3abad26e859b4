#pragma once

#include <QString>

#include <optional>

// Why the address typed into the contact editor is refused, if it is. The screen chooses the words.
enum class ContactAddressProblem { empty, containsSpace, missingAt, domainWithoutDot, invalid };

// Checks with the program's address parser (EmailAddressParser), so that an address the editor accepts is
// one the address book keeps. On success, the bare address in lower case.
struct ContactAddressCheck {
    std::optional<QString> address;
    std::optional<ContactAddressProblem> problem;

    static ContactAddressCheck of(const QString &typed);
};
