"""Starts the demo provider, prints its KEY=VALUE lines, serves until SIGINT/SIGTERM, then cleans up."""

import argparse
import asyncio
import ctypes
import os
import shutil
import signal
import sys
import tempfile
from pathlib import Path

from .accounts import AccountBook
from .api_server import ApiContext, ApiServer, MailEndpoints
from .certs import ensure_tls_files
from .dovecot import Dovecot, mail_owner
from .faults import FaultBoard
from .seed.seeder import seed_all
from .settings_store import SettingsStore
from .side_stores import JsonLinesLog, SignatureStore
from .submission import SubmissionHandler, SubmissionServers
from .tokens import TokenStore

REPO_ROOT = Path(__file__).resolve().parents[3]
DEMO_SIGNATURE_TEXT = "Demo Përdorues\nVontari Demo\n+355 69 000 0000"
DEMO_SIGNATURE_HTML = ("<table><tr><td><b>Demo Përdorues</b><br>Vontari Demo<br>"
                       "<span style=\"color:#0B45B5\">+355 69 000 0000</span></td></tr></table>")


def log(message: str) -> None:
    print(f"[demo-provider] {message}", file=sys.stderr, flush=True)


def parse_args(argv: list[str]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(prog="run", description="Vontari Mail demo provider on loopback.")
    parser.add_argument("--state-dir", type=Path, help="keep all state here (reused on the next start)")
    parser.add_argument("--messages", type=int, default=3000, help="messages in the demo mailbox (default 3000)")
    parser.add_argument("--seed", type=int, default=1, help="random seed of the generated mail (default 1)")
    parser.add_argument("--users", nargs="+", default=[], metavar="NAME",
                        help="further users (local part or address; commas also separate)")
    parser.add_argument("--exit-with-parent", action="store_true",
                        help="stop when the parent process dies (used by test fixtures)")
    args = parser.parse_args(argv)
    if args.messages < 0:
        parser.error("--messages must be 0 or more")
    args.users = [u for item in args.users for u in item.split(",") if u.strip()]
    return args


def _exit_with_parent() -> None:
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM, 0, 0, 0)  # PR_SET_PDEATHSIG
    if os.getppid() == 1:
        os.kill(os.getpid(), signal.SIGTERM)


class Provider:
    def __init__(self, args: argparse.Namespace):
        self.args = args
        self.temporary = args.state_dir is None
        self.state_dir = (Path(tempfile.mkdtemp(prefix="vontari-demo-")) if self.temporary
                          else args.state_dir.resolve())
        self.dovecot: Dovecot | None = None
        self.smtp: SubmissionServers | None = None
        self.api: ApiServer | None = None

    def prepare(self) -> None:
        self.state_dir.mkdir(parents=True, exist_ok=True)
        # Dovecot's unprivileged processes must be able to walk into the state dir.
        os.chmod(self.state_dir, 0o711)
        for sub in ("outbox",):
            (self.state_dir / sub).mkdir(exist_ok=True)
        self.tls = ensure_tls_files(self.state_dir)
        self.book = AccountBook.load_or_create(self.state_dir, self.args.users)
        uid, gid, _ = mail_owner()
        self.mail_root = self.state_dir / "mail"
        self.mail_root.mkdir(exist_ok=True)
        self.book.write_users_file(uid, gid, self.mail_root)
        summary = seed_all(self.book, self.mail_root, self.args.messages, self.args.seed, uid, gid)
        log(f"mailboxes: {summary}")

    async def start_servers(self) -> None:
        self.dovecot = Dovecot(self.state_dir, self.tls, self.book.users_file)
        await asyncio.get_running_loop().run_in_executor(None, self.dovecot.start)
        handler = SubmissionHandler(self.book, self.dovecot.lmtp_socket, self.state_dir / "outbox")
        self.smtp = SubmissionServers(self.book, handler, self.tls.server_chain, self.tls.server_key)
        await self.smtp.start()
        signatures = SignatureStore(self.state_dir / "signatures.json")
        demo = self.book.by_role("demo")
        if signatures.get(demo.email)["updated_at"] is None:
            signatures.put(demo.email, DEMO_SIGNATURE_TEXT, DEMO_SIGNATURE_HTML, "2026-01-05T09:00:00.000Z")
        ctx = ApiContext(
            book=self.book,
            settings=SettingsStore(self.state_dir / "settings.json"),
            tokens=TokenStore(self.state_dir / "tokens.json"),
            faults=FaultBoard(),
            signatures=signatures,
            telemetry=JsonLinesLog(self.state_dir / "telemetry.jsonl"),
            reports=JsonLinesLog(self.state_dir / "reports.jsonl"),
            mail=MailEndpoints("127.0.0.1", self.dovecot.imaps_port, self.dovecot.imap_port,
                               self.smtp.smtps_port, self.smtp.smtp_port),
            branding_dir=REPO_ROOT / "assets" / "branding",
        )
        self.api = ApiServer(ctx, self.tls.server_chain, self.tls.server_key)
        self.api.start()

    def announce(self) -> None:
        demo, demo2, legacy = (self.book.by_role(r) for r in ("demo", "demo2", "legacy"))
        lines = [
            ("VONTARI_API_BASE_URL", self.api.base_url),
            ("VONTARI_APP_KEY", self.book.app_key),
            ("VONTARI_EXTRA_CA_CERTS", str(self.tls.ca_cert)),
            ("DEMO_EMAIL", demo.email),
            ("DEMO_PASSWORD", demo.password),
            ("DEMO2_EMAIL", demo2.email),
            ("DEMO2_PASSWORD", demo2.password),
            ("LEGACY_EMAIL", legacy.email),
            ("LEGACY_PASSWORD", legacy.password),
        ]
        for index, extra in enumerate((a for a in self.book.accounts if a.role == "extra"), start=1):
            lines += [(f"USER_{index}_EMAIL", extra.email), (f"USER_{index}_PASSWORD", extra.password)]
        lines += [
            ("MAIL_HOST", "127.0.0.1"),
            ("IMAPS_PORT", self.dovecot.imaps_port),
            ("IMAP_PORT", self.dovecot.imap_port),
            ("SMTPS_PORT", self.smtp.smtps_port),
            ("SMTP_PORT", self.smtp.smtp_port),
            ("SETTINGS_FILE", self.state_dir / "settings.json"),
            ("STATE_DIR", self.state_dir),
            ("OUTBOX_DIR", self.state_dir / "outbox"),
            ("REPORTS_FILE", self.state_dir / "reports.jsonl"),
            ("TELEMETRY_FILE", self.state_dir / "telemetry.jsonl"),
            ("DOVECOT_LOG", self.dovecot.log_file),
            ("DOVECOT_PID", self.dovecot.process.pid),
            ("PROVIDER_PID", os.getpid()),
        ]
        text = "".join(f"{k}={v}\n" for k, v in lines) + "READY\n"
        sys.stdout.write(text)
        sys.stdout.flush()

    async def stop_servers(self) -> None:
        if self.api:
            self.api.stop()
            self.api = None
        if self.smtp:
            await self.smtp.stop()
            self.smtp = None
        if self.dovecot:
            self.dovecot.stop()
            self.dovecot = None

    def remove_state(self) -> None:
        if self.temporary:
            shutil.rmtree(self.state_dir, ignore_errors=True)


async def _serve(provider: Provider) -> int:
    loop = asyncio.get_running_loop()
    stop = asyncio.Event()
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        loop.add_signal_handler(sig, stop.set)
    try:
        await provider.start_servers()
        if stop.is_set():
            return 0
        provider.announce()
        log("ready; stop with Ctrl-C")
        await stop.wait()
        log("stopping")
        return 0
    finally:
        await provider.stop_servers()


def main(argv: list[str] | None = None) -> int:
    args = parse_args(sys.argv[1:] if argv is None else argv)
    if args.exit_with_parent:
        _exit_with_parent()
    # Signals that arrive while seeding must still clean up.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    provider = Provider(args)
    try:
        provider.prepare()
        return asyncio.run(_serve(provider))
    except KeyboardInterrupt:
        log("interrupted")
        return 130
    except Exception as error:  # startup failures: say what went wrong, leave nothing behind
        log(f"failed: {error}")
        return 1
    finally:
        provider.remove_state()
