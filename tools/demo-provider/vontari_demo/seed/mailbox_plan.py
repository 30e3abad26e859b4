"""Decides which messages go into which folder of a demo mailbox, deterministically from a seed."""

import random
from dataclasses import dataclass
from datetime import datetime, timedelta, timezone

from .mail_factory import Mailbox, MailFactory

CUSTOM_FOLDERS = ["Projects", "Projects/Vontari", "Receipts"]


@dataclass
class PlannedMessage:
    folder: str
    data: bytes
    date: datetime
    flags: str


def _seen_flags(rng: random.Random, age_days: float, unread_share: float) -> str:
    flags = ""
    if age_days > 3 or rng.random() > unread_share:
        flags += "S"
    if rng.random() < 0.05:
        flags += "F"
    return flags


def plan_mailbox(owner: Mailbox, count: int, seed: int, now: datetime | None = None,
                 extra_threads_with: Mailbox | None = None) -> list[PlannedMessage]:
    """Roughly: inbox half, then threads, archive, sent, projects, receipts, junk, trash, drafts."""
    rng = random.Random(f"{seed}/{owner.email}")
    factory = MailFactory(rng, owner)
    now = now or datetime.now(timezone.utc).replace(microsecond=0)
    span_days = max(30, min(400, count // 8))
    planned: list[PlannedMessage] = []

    def when() -> tuple[datetime, float]:
        age = rng.random() ** 2 * span_days  # more recent mail than old mail
        return now - timedelta(days=age, seconds=rng.randint(0, 3600)), age

    def put(folder: str, msg, date: datetime, flags: str) -> None:
        planned.append(PlannedMessage(folder, msg.as_bytes(), date, flags))

    # Threads: the correspondent's side lands in INBOX (answered), the owner's side in Sent.
    thread_budget = max(0, count // 6)
    while thread_budget > 1:
        length = min(thread_budget, rng.randint(2, 8))
        start, _ = when()
        start = min(start, now - timedelta(days=length * 1.5))
        participant = extra_threads_with if extra_threads_with and rng.random() < 0.3 else None
        chain = factory.thread(start, length, participant)
        for index, (msg, date, from_owner) in enumerate(chain):
            if from_owner:
                put("Sent", msg, date, "S")
            else:
                answered = index + 1 < len(chain)
                put("INBOX", msg, date, "S" + ("R" if answered else "") + ("F" if rng.random() < 0.1 else ""))
        thread_budget -= length

    builders = [
        ("INBOX", 34, lambda d: factory.personal(d)),
        ("INBOX", 14, lambda d: factory.newsletter(d)),
        ("INBOX", 8, lambda d: factory.with_attachments(d)),
        ("Archive", 12, lambda d: factory.personal(d)),
        ("Archive", 4, lambda d: factory.newsletter(d)),
        ("Sent", 7, lambda d: factory.personal(d, incoming=False)),
        ("Projects", 4, lambda d: factory.with_attachments(d)),
        ("Projects/Vontari", 3, lambda d: factory.personal(d)),
        ("Receipts", 5, lambda d: factory.receipt(d)),
        ("Junk", 4, lambda d: factory.junk(d)),
        ("Trash", 3, lambda d: factory.personal(d)),
        ("Drafts", 2, lambda d: factory.draft(d)),
    ]
    weights = [w for _, w, _ in builders]
    # Every folder gets at least one message when there is room for it.
    order = list(range(len(builders)))
    while len(planned) < count:
        index = order.pop(0) if order else rng.choices(range(len(builders)), weights)[0]
        folder, _, build = builders[index]
        date, age = when()
        msg = build(date)
        if folder == "INBOX":
            flags = _seen_flags(rng, age, 0.6)
        elif folder == "Drafts":
            flags = "DS"
        elif folder in ("Junk", "Trash"):
            flags = "S" if rng.random() < 0.5 else ""
        else:
            flags = "S" + ("F" if rng.random() < 0.04 else "")
        put(folder, msg, date, flags)
    planned.sort(key=lambda p: p.date)
    return planned
