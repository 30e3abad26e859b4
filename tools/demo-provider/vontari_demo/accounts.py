"""Demo users: generated once per state dir, written as a Dovecot passwd-file and checked against it."""

import base64
import hashlib
import hmac
import json
import os
import secrets
from dataclasses import asdict, dataclass
from pathlib import Path

DOMAIN = "vontari.test"


@dataclass(frozen=True)
class Account:
    email: str
    password: str
    display_name: str
    role: str  # "demo", "demo2", "legacy" or "extra"
    imap_security: str = "ssl"  # what sign-in hands out: "ssl" or "starttls"
    smtp_security: str = "ssl"

    @property
    def legacy(self) -> bool:
        return self.role == "legacy"

    @property
    def local_part(self) -> str:
        return self.email.split("@", 1)[0]

    @property
    def domain(self) -> str:
        return self.email.split("@", 1)[1]


def _new_password() -> str:
    return secrets.token_urlsafe(12)


def ssha512(password: str, salt: bytes | None = None) -> str:
    """Dovecot's {SSHA512} scheme: base64(sha512(password + salt) + salt)."""
    salt = salt if salt is not None else os.urandom(8)
    digest = hashlib.sha512(password.encode("utf-8") + salt).digest()
    return "{SSHA512}" + base64.b64encode(digest + salt).decode("ascii")


def ssha512_matches(password: str, stored: str) -> bool:
    if not stored.startswith("{SSHA512}"):
        return False
    try:
        raw = base64.b64decode(stored[len("{SSHA512}"):], validate=True)
    except ValueError:
        return False
    if len(raw) <= 64:
        return False
    return hmac.compare_digest(ssha512(password, raw[64:]), stored)


def normalise_email(email: str) -> str:
    return email.strip().lower()


def _default_accounts(extra_users: list[str]) -> list[Account]:
    accounts = [
        Account(f"demo@{DOMAIN}", _new_password(), "Demo Përdorues", "demo"),
        Account(f"drita@{DOMAIN}", _new_password(), "Drita Krasniqi", "demo2",
                imap_security="starttls", smtp_security="starttls"),
        Account(f"legacy@{DOMAIN}", _new_password(), "Legacy Layout", "legacy"),
    ]
    for name in extra_users:
        name = normalise_email(name)
        if not name:
            continue
        email = name if "@" in name else f"{name}@{DOMAIN}"
        accounts.append(Account(email, _new_password(), email.split("@")[0].capitalize(), "extra"))
    return accounts


class AccountBook:
    """The accounts of one state dir. Clear passwords live only in provider.json (0600) so that a
    reused state dir prints the same credentials; Dovecot and every check use the hashed users file."""

    def __init__(self, state_dir: Path, accounts: list[Account], app_key: str):
        self.state_dir = state_dir
        self.accounts = accounts
        self.app_key = app_key
        self.users_file = state_dir / "users.passwd"

    @classmethod
    def load_or_create(cls, state_dir: Path, extra_users: list[str]) -> "AccountBook":
        path = state_dir / "provider.json"
        if path.exists():
            data = json.loads(path.read_text())
            accounts = [Account(**a) for a in data["accounts"]]
            known = {a.email for a in accounts}
            for extra in _default_accounts(extra_users)[3:]:
                if extra.email not in known:
                    accounts.append(extra)
            book = cls(state_dir, accounts, data["app_key"])
        else:
            book = cls(state_dir, _default_accounts(extra_users), secrets.token_hex(32))
        book._save()
        return book

    def _save(self) -> None:
        path = self.state_dir / "provider.json"
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w") as f:
            json.dump({"app_key": self.app_key, "accounts": [asdict(a) for a in self.accounts]}, f, indent=2)
        os.chmod(path, 0o600)

    def write_users_file(self, uid: int, gid: int, mail_root: Path) -> None:
        lines = []
        for a in self.accounts:
            home = mail_root / a.domain / a.local_part
            extra = ""
            if a.legacy:
                extra = "userdb_namespace/inbox/disabled=yes userdb_namespace/legacy/disabled=no"
            lines.append(f"{a.email}:{ssha512(a.password)}:{uid}:{gid}::{home}::{extra}")
        self.users_file.write_text("\n".join(lines) + "\n")
        os.chown(self.users_file, 0, gid)
        os.chmod(self.users_file, 0o640)

    def find(self, email: str) -> Account | None:
        email = normalise_email(email)
        return next((a for a in self.accounts if a.email == email), None)

    def by_role(self, role: str) -> Account:
        return next(a for a in self.accounts if a.role == role)

    def verify(self, email: str, password: str) -> Account | None:
        """Checks the password against the hashes in the Dovecot users file."""
        email = normalise_email(email)
        try:
            lines = self.users_file.read_text().splitlines()
        except OSError:
            return None
        for line in lines:
            fields = line.split(":")
            if len(fields) >= 2 and fields[0] == email:
                return self.find(email) if ssha512_matches(password, fields[1]) else None
        return None
