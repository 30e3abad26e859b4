"""Deterministic demo mailboxes written straight into Maildir folders."""
