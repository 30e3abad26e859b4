#pragma once

#include <QList>
#include <QString>

// One mailbox address of a header: optional personal (display) name and the bare address.
struct MailAddress {
    QString personalName;
    QString email;

    // "Name <address>" when the personal name is not blank, else the bare address.
    QString toString() const;
    bool operator==(const MailAddress &) const = default;
};

// The addresses written the way toString does, joined with ", ".
QString joinAddresses(const QList<MailAddress> &addresses);
