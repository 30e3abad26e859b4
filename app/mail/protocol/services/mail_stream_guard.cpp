/*
 * Wraps a libetpan stream's low-level transport in a forwarding driver whose read turns end of
 * stream into an error. Each driver entry unwraps the outer mailstream_low to the inner one kept
 * in its data field and delegates to it. install puts one wrapper on the stream's current
 * transport.
 */
#include "mail/protocol/services/mail_stream_guard.h"

#include <libetpan/libetpan.h>

#include <cstdlib>

namespace {

mailstream_low *inner(mailstream_low *s)
{
    return static_cast<mailstream_low *>(s->data);
}

ssize_t guardRead(mailstream_low *s, void *buffer, size_t count)
{
    mailstream_low *in = inner(s);
    // Time limits are set on the outer transport: pass them on to the one that waits.
    mailstream_low_set_timeout(in, s->timeout);
    const ssize_t read = mailstream_low_read(in, buffer, count);
    // A zero-byte result for a non-empty request is end of stream, and -1 makes the library fail
    // the command. A request for 0 bytes still returns 0.
    return read == 0 && count > 0 ? -1 : read;
}

ssize_t guardWrite(mailstream_low *s, const void *buffer, size_t count)
{
    mailstream_low *in = inner(s);
    mailstream_low_set_timeout(in, s->timeout);
    return mailstream_low_write(in, buffer, count);
}

int guardClose(mailstream_low *s)
{
    return mailstream_low_close(inner(s));
}

int guardFd(mailstream_low *s)
{
    return mailstream_low_get_fd(inner(s));
}

// Frees the wrapped transport and then the wrapper's own allocation, so the guard owns the
// transport it wraps.
void guardFree(mailstream_low *s)
{
    mailstream_low_free(inner(s));
    free(s);
}

void guardCancel(mailstream_low *s)
{
    mailstream_low_cancel(inner(s));
}

struct mailstream_cancel *guardGetCancel(mailstream_low *s)
{
    mailstream_low *in = inner(s);
    // Optional driver hooks are called only when the inner driver has them; a missing one yields
    // null here and -1 in the idle entries.
    return in->driver->mailstream_get_cancel ? in->driver->mailstream_get_cancel(in) : nullptr;
}

carray *guardCertificateChain(mailstream_low *s)
{
    return mailstream_low_get_certificate_chain(inner(s));
}

int guardSetupIdle(mailstream_low *s)
{
    mailstream_low *in = inner(s);
    return in->driver->mailstream_setup_idle ? in->driver->mailstream_setup_idle(in) : -1;
}

int guardUnsetupIdle(mailstream_low *s)
{
    mailstream_low *in = inner(s);
    return in->driver->mailstream_unsetup_idle ? in->driver->mailstream_unsetup_idle(in) : -1;
}

int guardInterruptIdle(mailstream_low *s)
{
    mailstream_low *in = inner(s);
    return in->driver->mailstream_interrupt_idle ? in->driver->mailstream_interrupt_idle(in) : -1;
}

// The entries are positional and must follow the field order of mailstream_low_driver.
mailstream_low_driver guardDriver = {
    guardRead,      guardWrite,       guardClose,         guardFd,
    guardFree,      guardCancel,      guardGetCancel,     guardCertificateChain,
    guardSetupIdle, guardUnsetupIdle, guardInterruptIdle,
};

} // namespace

void MailStreamGuard::install(_mailstream *stream)
{
    if (!stream)
        return;
    mailstream_low *current = mailstream_get_low(stream);
    // A transport already wrapped by this driver is left alone, so a second install does not stack
    // guards.
    if (!current || current->driver == &guardDriver)
        return;
    mailstream_low *guard = mailstream_low_new(current, &guardDriver);
    if (!guard)
        return;
    // The wrapper starts with the current time-out; guardRead and guardWrite push it down to the
    // inner transport before each call.
    guard->timeout = current->timeout;
    mailstream_set_low(stream, guard);
}
