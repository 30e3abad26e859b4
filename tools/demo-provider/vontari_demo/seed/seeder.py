"""Fills the demo users' Maildirs once per state dir."""

import os
import time
from pathlib import Path

from ..accounts import Account, AccountBook
from .mail_factory import Mailbox
from .mailbox_plan import CUSTOM_FOLDERS, plan_mailbox
from .maildir_writer import MaildirWriter

_LEGACY_FOLDERS = ["Sent", "Drafts", "Junk", "Trash", "Archive"]


def maildir_of(mail_root: Path, account: Account) -> Path:
    return mail_root / account.domain / account.local_part / "Maildir"


def _seed_one(mail_root: Path, account: Account, count: int, seed: int, partner: Mailbox | None) -> int:
    writer = MaildirWriter(maildir_of(mail_root, account))
    writer.ensure_folder("INBOX")
    owner = Mailbox(account.display_name, account.email)
    plan = plan_mailbox(owner, count, seed, extra_threads_with=partner)
    for message in plan:
        folder = message.folder
        if account.legacy:
            # No special-use flags and "." as separator: the same folders live below INBOX.
            folder = folder.replace("/", ".")
        writer.add(folder, message.data, message.date, message.flags)
    if account.legacy:
        for name in _LEGACY_FOLDERS + CUSTOM_FOLDERS:
            writer.ensure_folder(name.replace("/", "."))
        # Names below the "INBOX." namespace are stored without its prefix.
        writer.subscribe(["INBOX"] + [f.replace("/", ".") for f in _LEGACY_FOLDERS + CUSTOM_FOLDERS])
    else:
        for name in CUSTOM_FOLDERS:
            writer.ensure_folder(name)
        writer.subscribe(CUSTOM_FOLDERS)
    return len(plan)


def seed_all(book: AccountBook, mail_root: Path, messages: int, seed: int, uid: int, gid: int) -> str:
    """Seeds every account that has no mailbox yet; returns a one-line summary."""
    started = time.monotonic()
    demo = book.by_role("demo")
    demo2 = book.by_role("demo2")
    counts = {}
    for account in book.accounts:
        if maildir_of(mail_root, account).exists():
            continue
        if account.role == "demo":
            count = messages
            partner = Mailbox(demo2.display_name, demo2.email)
        elif account.role == "extra":
            count = min(messages, 5)
            partner = None
        else:
            count = max(min(messages, 12), messages // 10)
            partner = Mailbox(demo.display_name, demo.email)
        counts[account.email] = _seed_one(mail_root, account, count, seed, partner)
    for dirpath, dirnames, filenames in os.walk(mail_root):
        os.chown(dirpath, uid, gid)
        for name in filenames:
            os.chown(os.path.join(dirpath, name), uid, gid)
    os.chmod(mail_root, 0o700)
    seconds = time.monotonic() - started
    return ", ".join(f"{k}: {v}" for k, v in counts.items()) + f" ({seconds:.1f} s)" if counts else "kept"
