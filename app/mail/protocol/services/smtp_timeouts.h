#pragma once

// Time limits of the SMTP service, in seconds. The defaults are the product's; tests shorten them.
struct SmtpTimeouts {
    int smtpResponse = 60; // the SMTP server's answer to each command, and each write
    int imapResponse = 20; // the IMAP server's (Sent copy, drafts)

    bool operator==(const SmtpTimeouts &) const = default;
};
