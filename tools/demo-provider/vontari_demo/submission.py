"""SMTP submission (implicit TLS and STARTTLS) with AUTH PLAIN/LOGIN, delivering into Dovecot over LMTP."""

import asyncio
import logging
import smtplib
import ssl
import sys
import time
from pathlib import Path

import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

# aiosmtpd warns about AUTH without STARTTLS; on the implicit-TLS port the whole connection is encrypted.
warnings.filterwarnings("ignore", module="aiosmtpd")
warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
logging.getLogger("mail.log").setLevel(logging.ERROR)

from .accounts import AccountBook, normalise_email


def _log(message: str) -> None:
    print(f"[demo-provider.smtp] {message}", file=sys.stderr, flush=True)


class SubmissionHandler:
    """Local recipients go to their INBOX through LMTP; any other domain is written to the outbox
    folder (nothing leaves the machine)."""

    def __init__(self, book: AccountBook, lmtp_socket: Path, outbox: Path):
        self.book = book
        self.lmtp_socket = lmtp_socket
        self.outbox = outbox
        self.local_domains = {a.domain for a in book.accounts}

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):  # noqa: N802
        address = address.strip()
        domain = address.rsplit("@", 1)[-1].lower() if "@" in address else ""
        if not domain:
            return "553 5.1.3 Recipient address must be a full e-mail address"
        if domain in self.local_domains and self.book.find(address) is None:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 OK"

    async def handle_DATA(self, server, session, envelope):  # noqa: N802
        local = [r for r in envelope.rcpt_tos if self.book.find(r) is not None]
        remote = [r for r in envelope.rcpt_tos if self.book.find(r) is None]
        data = envelope.original_content or envelope.content
        if isinstance(data, str):
            data = data.encode("utf-8")
        try:
            if local:
                await asyncio.get_running_loop().run_in_executor(None, self._deliver_lmtp, envelope.mail_from,
                                                                 local, data)
            if remote:
                name = f"{time.time_ns()}.eml"
                header = "".join(f"X-Demo-Outbox-Recipient: {r}\r\n" for r in remote).encode()
                (self.outbox / name).write_bytes(header + data)
        except (OSError, smtplib.SMTPException) as error:
            _log(f"delivery failed: {error!r}")
            return "451 4.3.0 Local delivery failed, try again later"
        _log(f"accepted for {len(local)} local and {len(remote)} outside recipient(s)")
        return "250 2.0.0 Message accepted for delivery"

    def _deliver_lmtp(self, sender: str, recipients: list[str], data: bytes) -> None:
        # One transaction per recipient: LMTP answers DATA once per recipient, which smtplib's
        # sendmail does not read, so several recipients in one transaction would desynchronise it.
        with smtplib.LMTP(str(self.lmtp_socket), timeout=30) as lmtp:
            for recipient in recipients:
                refused = lmtp.sendmail(sender, [normalise_email(recipient)], data)
                if refused:
                    raise smtplib.SMTPRecipientsRefused(refused)
                lmtp.rset()


class SubmissionServers:
    def __init__(self, book: AccountBook, handler: SubmissionHandler, cert_chain: Path, key: Path):
        self.book = book
        self.handler = handler
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.minimum_version = ssl.TLSVersion.TLSv1_2
        self.tls.load_cert_chain(str(cert_chain), str(key))
        self._servers: list[asyncio.base_events.Server] = []
        self.smtps_port = 0
        self.smtp_port = 0

    def _authenticate(self, server, session, envelope, mechanism, auth_data) -> AuthResult:
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        ok = self.book.verify(login, password) is not None
        if not ok:
            _log(f"AUTH {mechanism} refused for {login!r}")
        return AuthResult(success=ok, handled=False)

    def _implicit_tls(self) -> SMTP:
        # The whole connection is already encrypted, so AUTH may follow right after EHLO.
        return SMTP(self.handler, hostname="localhost", ident="Vontari Demo ESMTP", authenticator=self._authenticate,
                    auth_required=True, auth_require_tls=False, enable_SMTPUTF8=True)

    def _starttls(self) -> SMTP:
        return SMTP(self.handler, hostname="localhost", ident="Vontari Demo ESMTP", authenticator=self._authenticate,
                    auth_required=True, auth_require_tls=True, tls_context=self.tls, require_starttls=True,
                    enable_SMTPUTF8=True)

    async def start(self) -> None:
        loop = asyncio.get_running_loop()
        smtps = await loop.create_server(self._implicit_tls, "127.0.0.1", 0, ssl=self.tls)
        smtp = await loop.create_server(self._starttls, "127.0.0.1", 0)
        self._servers = [smtps, smtp]
        self.smtps_port = smtps.sockets[0].getsockname()[1]
        self.smtp_port = smtp.sockets[0].getsockname()[1]

    async def stop(self) -> None:
        for server in self._servers:
            server.close()
        for server in self._servers:
            await server.wait_closed()
        self._servers = []
