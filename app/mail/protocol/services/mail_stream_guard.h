#pragma once

struct _mailstream;

// Makes the end of a mail stream an error. The mail library's parsers loop on a read that returns 0
// bytes while they wait for the rest of a literal, so a server that closes the connection in the middle
// of a message would keep a worker spinning forever. The guard wraps the stream's transport: a read that
// hits the end of the stream reports a failure, which ends the command with a lost-connection error.
// Install it on every new transport (after connecting and again after STARTTLS, which replaces it).
class MailStreamGuard {
public:
    static void install(_mailstream *stream);
};
