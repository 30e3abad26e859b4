"""Writes messages as Maildir files the way Dovecot names them (cur/ with ":2,FLAGS")."""

import os
from datetime import datetime
from pathlib import Path

_FLAG_ORDER = "DFRST"


class MaildirWriter:
    def __init__(self, root: Path):
        self.root = root
        self._sequence = 0
        self._folders: set[str] = set()

    def folder_dir(self, folder: str) -> Path:
        """INBOX is the Maildir root; "Projects/Vontari" (or "Projects.Vontari") is ".Projects.Vontari"."""
        if folder.upper() == "INBOX":
            return self.root
        return self.root / ("." + folder.replace("/", "."))

    def ensure_folder(self, folder: str) -> Path:
        path = self.folder_dir(folder)
        if folder not in self._folders:
            for sub in ("cur", "new", "tmp"):
                (path / sub).mkdir(parents=True, exist_ok=True)
            if path != self.root:
                (path / "maildirfolder").touch()
            self._folders.add(folder)
        return path

    def add(self, folder: str, data: bytes, date: datetime, flags: str = "") -> Path:
        path = self.ensure_folder(folder)
        self._sequence += 1
        stamp = int(date.timestamp())
        flags = "".join(sorted(set(flags), key=_FLAG_ORDER.index))
        name = f"{stamp:010d}.M{self._sequence:06d}P0.vontari-demo,S={len(data)}:2,{flags}"
        target = path / "cur" / name
        target.write_bytes(data)
        os.utime(target, (stamp, stamp))
        return target

    def subscribe(self, folders: list[str]) -> None:
        (self.root / "subscriptions").write_text("".join(f + "\n" for f in folders))
