"""API session tokens handed out at sign-in. Only their SHA-256 is kept, in memory and in tokens.json."""

import hashlib
import json
import os
import secrets
import threading
from datetime import datetime, timedelta, timezone
from pathlib import Path

TOKEN_LIFETIME = timedelta(days=30)


def _digest(token: str) -> str:
    return hashlib.sha256(token.encode("utf-8")).hexdigest()


class TokenStore:
    def __init__(self, path: Path):
        self.path = path
        self._lock = threading.Lock()
        self._tokens: dict[str, dict] = {}
        if path.exists():
            try:
                self._tokens = json.loads(path.read_text())
            except ValueError:
                self._tokens = {}

    def _save(self) -> None:
        fd = os.open(self.path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w") as f:
            json.dump(self._tokens, f)

    def issue(self, email: str) -> tuple[str, str]:
        token = secrets.token_urlsafe(32)
        expires = (datetime.now(timezone.utc) + TOKEN_LIFETIME).replace(microsecond=0)
        expires_text = expires.isoformat().replace("+00:00", "Z")
        with self._lock:
            self._tokens[_digest(token)] = {"email": email, "expires_at": expires_text}
            self._save()
        return token, expires_text

    def owner(self, token: str) -> str | None:
        if not token:
            return None
        with self._lock:
            entry = self._tokens.get(_digest(token))
        if not entry:
            return None
        expires = datetime.fromisoformat(entry["expires_at"].replace("Z", "+00:00"))
        return entry["email"] if expires > datetime.now(timezone.utc) else None

    def revoke(self, token: str) -> bool:
        with self._lock:
            removed = self._tokens.pop(_digest(token), None) is not None
            self._save()
        return removed

    def expire_all(self, email: str) -> int:
        """Makes every token of the account an expired one: it is still known, and refused (401)."""
        past = (datetime.now(timezone.utc) - timedelta(minutes=1)).replace(microsecond=0)
        past_text = past.isoformat().replace("+00:00", "Z")
        with self._lock:
            expired = [v for v in self._tokens.values() if v["email"] == email]
            for entry in expired:
                entry["expires_at"] = past_text
            self._save()
        return len(expired)

    def revoke_all(self, email: str) -> int:
        with self._lock:
            doomed = [k for k, v in self._tokens.items() if v["email"] == email]
            for key in doomed:
                del self._tokens[key]
            self._save()
        return len(doomed)
