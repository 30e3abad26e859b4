"""The provisioning API over HTTPS (threaded http.server with the test CA's server certificate)."""

import hashlib
import hmac
import functools
import ipaddress
import json
import re
import ssl
import sys
import threading
import time
from dataclasses import dataclass
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qs, urlsplit

from . import images
from .accounts import AccountBook, normalise_email
from .faults import FaultBoard
from .seed import corpus
from .settings_store import SettingsStore
from .side_stores import JsonLinesLog, SignatureStore, new_reference, utc_now_text
from .tokens import TokenStore

MAX_BODY = 1024 * 1024
BRANDING_FILES = {"logo_white.png", "logo_color.png", "app_icon_rounded.png"}


@dataclass
class MailEndpoints:
    host: str
    imaps_port: int
    imap_port: int
    smtps_port: int
    smtp_port: int


@dataclass
class ApiContext:
    book: AccountBook
    settings: SettingsStore
    tokens: TokenStore
    faults: FaultBoard
    signatures: SignatureStore
    telemetry: JsonLinesLog
    reports: JsonLinesLog
    mail: MailEndpoints
    branding_dir: Path
    base_url: str = ""


class ApiError(Exception):
    def __init__(self, status: int, message: str):
        super().__init__(message)
        self.status = status


@functools.lru_cache(maxsize=64)
def _avatar_png(digest: str) -> bytes:
    """The demo picture of one person (drawing one takes a few tenths of a second in pure Python)."""
    return images.portrait_png(128, digest)


def _log(message: str) -> None:
    print(f"[demo-provider.api] {message}", file=sys.stderr, flush=True)


class ApiHandler(BaseHTTPRequestHandler):
    server_version = "VontariDemo/1.0"
    protocol_version = "HTTP/1.1"
    timeout = 60
    ctx: ApiContext  # set on the subclass built by ApiServer

    # --- plumbing -------------------------------------------------------------------------------------
    def setup(self) -> None:
        super().setup()
        self.request.settimeout(self.timeout)
        self.request.do_handshake()

    def log_message(self, format: str, *args) -> None:  # noqa: A002 - BaseHTTPRequestHandler's name
        _log(f"{self.command} {urlsplit(self.path).path} -> {args[1] if len(args) > 1 else ''}")

    def _send(self, status: int, body: bytes, content_type: str) -> None:
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _json(self, status: int, value) -> None:
        self._send(status, json.dumps(value, ensure_ascii=False).encode("utf-8"), "application/json; charset=utf-8")

    def _body_json(self) -> dict:
        length = int(self.headers.get("Content-Length") or 0)
        if length > MAX_BODY:
            raise ApiError(413, "Request body too large.")
        raw = self.rfile.read(length) if length else b""
        try:
            value = json.loads(raw.decode("utf-8")) if raw else None
        except (UnicodeDecodeError, ValueError):
            raise ApiError(400, "The request body is not valid JSON.")
        if not isinstance(value, dict):
            raise ApiError(400, "A JSON object was expected.")
        return value

    def _check_app_key(self) -> None:
        key = self.headers.get("X-App-Key")
        if not key:
            raise ApiError(401, "Missing application key.")
        if not hmac.compare_digest(key.encode(), self.ctx.book.app_key.encode()):
            raise ApiError(403, "Invalid application key.")

    def _bearer_owner(self) -> str:
        header = self.headers.get("Authorization", "")
        match = re.fullmatch(r"Bearer\s+(\S+)", header.strip(), re.IGNORECASE)
        owner = self.ctx.tokens.owner(match.group(1)) if match else None
        if not owner:
            raise ApiError(401, "Invalid or expired session token.")
        return owner

    def _require_loopback(self) -> None:
        if not ipaddress.ip_address(self.client_address[0]).is_loopback:
            raise ApiError(403, "Control endpoints answer loopback clients only.")

    def _dispatch(self) -> None:
        url = urlsplit(self.path)
        route = ROUTES.get((self.command if self.command != "HEAD" else "GET", url.path))
        try:
            if route is None:
                known = any(path == url.path for _, path in ROUTES)
                raise ApiError(405 if known else 404, "Method not allowed." if known else "Not found.")
            if not url.path.startswith("/demo/") and self._apply_fault(url.path):
                return
            route(self, parse_qs(url.query))
        except ApiError as error:
            self._json(error.status, {"ok": False, "error": str(error)})
        except (ConnectionError, TimeoutError):
            raise
        except Exception as error:  # a bug here must still answer, and say so
            _log(f"internal error on {url.path}: {error!r}")
            self._json(500, {"ok": False, "error": "Internal server error."})

    def _apply_fault(self, path: str) -> bool:
        """Answers according to an armed fault; returns True when the request is done."""
        rule = self.ctx.faults.take(path)
        if rule is None:
            return False
        _log(f"fault {rule.mode} on {path}")
        if rule.mode not in ("slow", "close"):
            # The request's body is read first, or it would be taken for the next request on this connection.
            length = int(self.headers.get("Content-Length") or 0)
            if 0 < length <= MAX_BODY:
                self.rfile.read(length)
            elif length:
                self.close_connection = True
        if rule.mode == "slow":
            time.sleep(rule.delay)
            return False
        if rule.mode == "close":
            self.close_connection = True
            self.wfile.flush()
            self.request.close()
            return True
        if rule.mode == "empty":
            self._send(200, b"", "application/json")
        elif rule.mode == "huge":
            # A JSON string of `size` bytes in all: a body no client should take whole.
            filler = b"x" * max(0, rule.size - len(b'{"data": ""}'))
            self._send(200, b'{"data": "' + filler + b'"}', "application/json")
        elif rule.mode == "not_json":
            self._send(200, (rule.body or "this is not JSON").encode(), "text/plain; charset=utf-8")
        else:
            body = rule.body or (f"<html><head><title>{rule.status} Service Unavailable</title></head>"
                                 f"<body><h1>{rule.status}</h1><p>The service is down for maintenance.</p>"
                                 "</body></html>")
            self._send(rule.status, body.encode(), "text/html; charset=utf-8")
        return True

    def do_GET(self) -> None:  # noqa: N802 - http.server's naming
        self._dispatch()

    def do_HEAD(self) -> None:  # noqa: N802
        self._dispatch()

    def do_POST(self) -> None:  # noqa: N802
        self._dispatch()

    def do_DELETE(self) -> None:  # noqa: N802
        self._dispatch()

    # --- provisioning endpoints -----------------------------------------------------------------------
    def config(self, _query) -> None:
        self._check_app_key()
        try:
            settings = self.ctx.settings.current(self.ctx.base_url)
        except ValueError as error:
            raise ApiError(500, f"The settings file is broken: {error}")
        self._json(200, {"data": settings})

    def login(self, _query) -> None:
        self._check_app_key()
        body = self._body_json()
        email = body.get("email")
        password = body.get("password")
        if not isinstance(email, str) or not isinstance(password, str) or not email.strip() or not password:
            raise ApiError(422, "Email and password are required.")
        account = self.ctx.book.verify(email, password)
        if account is None:
            raise ApiError(401, "Incorrect email or password.")
        token, expires = self.ctx.tokens.issue(account.email)
        mail = self.ctx.mail
        imap_port = mail.imaps_port if account.imap_security == "ssl" else mail.imap_port
        smtp_port = mail.smtps_port if account.smtp_security == "ssl" else mail.smtp_port
        _log(f"sign-in of {account.email} from device {str(body.get('device_name', ''))[:60]!r}")
        self._json(200, {"ok": True, "data": {
            "access_token": token,
            "token_type": "Bearer",
            "email": account.email,
            "expires_at": expires,
            "server": {
                "name": "Vontari Demo",
                "type": "vontari",
                "imap": {"host": mail.host, "port": imap_port, "security": account.imap_security},
                "smtp": {"host": mail.host, "port": smtp_port, "security": account.smtp_security},
            },
        }})

    def logout(self, _query) -> None:
        header = self.headers.get("Authorization", "")
        match = re.fullmatch(r"Bearer\s+(\S+)", header.strip(), re.IGNORECASE)
        if not match or not self.ctx.tokens.revoke(match.group(1)):
            raise ApiError(401, "Invalid or expired session token.")
        self._json(200, {"ok": True})

    def report_error(self, _query) -> None:
        body = self._body_json()
        message = body.get("message")
        if not isinstance(message, str) or not message.strip():
            raise ApiError(422, "A message is required.")
        reference = new_reference()
        self.ctx.reports.append({"reference": reference, "received_at": utc_now_text(), "report": body})
        self._json(200, {"ok": True, "reference": reference})

    def signature(self, _query) -> None:
        self._check_app_key()
        owner = self._bearer_owner()
        if self.command == "POST":
            body = self._body_json()
            text, html = body.get("text", ""), body.get("html", "")
            if not isinstance(text, str) or not isinstance(html, str):
                raise ApiError(422, "text and html must be strings.")
            record = self.ctx.signatures.put(owner, text, html)
        else:
            record = self.ctx.signatures.get(owner)
        self._json(200, {"ok": True, "data": record})

    def telemetry(self, _query) -> None:
        body = self._body_json()
        events = body.get("events")
        count = len(events) if isinstance(events, list) else 0
        self.ctx.telemetry.append({"received_at": utc_now_text(), "batch": body})
        self._json(200, {"ok": True, "accepted": count})

    def avatar(self, query) -> None:
        digest = (query.get("h") or [""])[0].lower()
        if not re.fullmatch(r"[0-9a-f]{64}", digest):
            raise ApiError(400, "Parameter h must be a SHA-256 in hexadecimal.")
        known = [a.email for a in self.ctx.book.accounts] + [email for _, email in corpus.PEOPLE]
        if digest not in {hashlib.sha256(e.encode()).hexdigest() for e in known}:
            raise ApiError(404, "No avatar.")
        self._send(200, _avatar_png(digest), "image/png")

    def branding(self, name: str) -> None:
        path = self.ctx.branding_dir / name
        if name not in BRANDING_FILES or not path.is_file():
            raise ApiError(404, "Not found.")
        self._send(200, path.read_bytes(), "image/png")

    # --- demo controls (loopback only, application key required) --------------------------------------
    def demo_settings(self, _query) -> None:
        self._require_loopback()
        self._check_app_key()
        if self.command == "POST":
            self.ctx.settings.merge(self._body_json())
        elif self.command == "DELETE":
            self.ctx.settings.reset()
        try:
            self._json(200, {"ok": True, "data": self.ctx.settings.current(self.ctx.base_url)})
        except ValueError as error:
            raise ApiError(500, f"The settings file is broken: {error}")

    def demo_fault(self, _query) -> None:
        self._require_loopback()
        self._check_app_key()
        if self.command == "POST":
            body = self._body_json()
            try:
                self.ctx.faults.add(body)
            except (ValueError, TypeError) as error:
                raise ApiError(422, str(error))
        elif self.command == "DELETE":
            self.ctx.faults.clear()
        self._json(200, {"ok": True, "faults": self.ctx.faults.describe()})

    def demo_tokens(self, _query) -> None:
        self._require_loopback()
        self._check_app_key()
        body = self._body_json()
        email = normalise_email(str(body.get("email", "")))
        if self.ctx.book.find(email) is None:
            raise ApiError(404, "Unknown account.")
        if urlsplit(self.path).path.endswith("/expire"):
            self._json(200, {"ok": True, "expired": self.ctx.tokens.expire_all(email)})
        else:
            self._json(200, {"ok": True, "revoked": self.ctx.tokens.revoke_all(email)})

    def demo_signature(self, query) -> None:
        """The server's record of an account's signature, as a test sets or reads it: any "updated_at"
        (a time, null, or text that is no time) is kept as given."""
        self._require_loopback()
        self._check_app_key()
        if self.command == "POST":
            body = self._body_json()
            email = normalise_email(str(body.get("email", "")))
        else:
            email = normalise_email((query.get("email") or [""])[0])
        if self.ctx.book.find(email) is None:
            raise ApiError(404, "Unknown account.")
        if self.command == "POST":
            text, html = body.get("text", ""), body.get("html", "")
            if not isinstance(text, str) or not isinstance(html, str):
                raise ApiError(422, "text and html must be strings.")
            record = self.ctx.signatures.put(email, text, html, body.get("updated_at"), stamp=False)
        else:
            record = self.ctx.signatures.get(email)
        self._json(200, {"ok": True, "data": record})


ROUTES = {
    ("GET", "/api/app/config.php"): ApiHandler.config,
    ("POST", "/api/login.php"): ApiHandler.login,
    ("POST", "/api/logout.php"): ApiHandler.logout,
    ("POST", "/api/app/report-error.php"): ApiHandler.report_error,
    ("GET", "/api/account/signature.php"): ApiHandler.signature,
    ("POST", "/api/account/signature.php"): ApiHandler.signature,
    ("POST", "/api/telemetry/collect.php"): ApiHandler.telemetry,
    ("GET", "/api/avatar.php"): ApiHandler.avatar,
    ("GET", "/demo/settings"): ApiHandler.demo_settings,
    ("POST", "/demo/settings"): ApiHandler.demo_settings,
    ("DELETE", "/demo/settings"): ApiHandler.demo_settings,
    ("GET", "/demo/fault"): ApiHandler.demo_fault,
    ("POST", "/demo/fault"): ApiHandler.demo_fault,
    ("DELETE", "/demo/fault"): ApiHandler.demo_fault,
    ("POST", "/demo/tokens/revoke"): ApiHandler.demo_tokens,
    ("POST", "/demo/tokens/expire"): ApiHandler.demo_tokens,
    ("GET", "/demo/signature"): ApiHandler.demo_signature,
    ("POST", "/demo/signature"): ApiHandler.demo_signature,
}
for _name in BRANDING_FILES:
    ROUTES[("GET", f"/branding/{_name}")] = (lambda name: lambda self, _q: ApiHandler.branding(self, name))(_name)


class _TlsHttpServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, handler, tls_context: ssl.SSLContext):
        self.tls_context = tls_context
        super().__init__(("127.0.0.1", 0), handler)

    def get_request(self):
        sock, address = super().get_request()
        # The handshake runs in the handler's thread (setup), so a slow client never blocks accept.
        return self.tls_context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address) -> None:
        error = sys.exc_info()[1]
        _log(f"connection from {client_address[0]} ended: {error!r}")


class ApiServer:
    def __init__(self, ctx: ApiContext, cert_chain: Path, key: Path):
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.minimum_version = ssl.TLSVersion.TLSv1_2
        tls.load_cert_chain(str(cert_chain), str(key))
        handler = type("BoundApiHandler", (ApiHandler,), {"ctx": ctx})
        self.httpd = _TlsHttpServer(handler, tls)
        self.port = self.httpd.server_address[1]
        ctx.base_url = f"https://127.0.0.1:{self.port}"
        self.base_url = ctx.base_url
        self._thread = threading.Thread(target=self.httpd.serve_forever, name="api", daemon=True)

    def start(self) -> None:
        self._thread.start()

    def stop(self) -> None:
        self.httpd.shutdown()
        self.httpd.server_close()
        self._thread.join(5)
