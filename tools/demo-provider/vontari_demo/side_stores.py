"""Small append-only and keyed stores behind the signature, telemetry and problem-report endpoints."""

import json
import secrets
import threading
from datetime import datetime, timezone
from pathlib import Path


def utc_now_text() -> str:
    return datetime.now(timezone.utc).isoformat(timespec="milliseconds").replace("+00:00", "Z")


class JsonLinesLog:
    """One JSON document per line; used for telemetry batches and problem reports."""

    def __init__(self, path: Path):
        self.path = path
        self._lock = threading.Lock()
        path.touch(exist_ok=True)

    def append(self, record: dict) -> None:
        with self._lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(record, ensure_ascii=False) + "\n")


class SignatureStore:
    def __init__(self, path: Path):
        self.path = path
        self._lock = threading.Lock()
        if not path.exists():
            path.write_text("{}")

    def get(self, email: str) -> dict:
        with self._lock:
            data = json.loads(self.path.read_text(encoding="utf-8"))
        return data.get(email, {"text": "", "html": "", "updated_at": None})

    def put(self, email: str, text: str, html: str, updated_at=None, stamp: bool = True) -> dict:
        """Replaces the account's record. With stamp, a missing updated_at becomes the current UTC time;
        without, updated_at is kept exactly as given (tests set null or unparseable values)."""
        record = {"text": text, "html": html, "updated_at": (updated_at or utc_now_text()) if stamp else updated_at}
        with self._lock:
            data = json.loads(self.path.read_text(encoding="utf-8"))
            data[email] = record
            self.path.write_text(json.dumps(data, ensure_ascii=False, indent=2), encoding="utf-8")
        return record


def new_reference() -> str:
    return "VM-" + datetime.now(timezone.utc).strftime("%Y%m%d") + "-" + secrets.token_hex(3).upper()
