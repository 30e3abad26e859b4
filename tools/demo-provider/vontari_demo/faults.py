"""Deliberate misbehaviour of the provisioning API, switched on through /demo/fault."""

import threading
from dataclasses import dataclass

MODES = ("status", "not_json", "empty", "slow", "close", "huge")


@dataclass
class FaultRule:
    path: str
    mode: str
    times: int  # 0: until cleared
    status: int
    delay: float
    body: str | None
    size: int  # "huge": bytes in the answer


class FaultBoard:
    def __init__(self):
        self._rules: list[FaultRule] = []
        self._lock = threading.Lock()

    def add(self, spec: dict) -> FaultRule:
        mode = str(spec.get("mode", "status"))
        if mode not in MODES:
            raise ValueError(f"unknown mode {mode!r}; known: {', '.join(MODES)}")
        rule = FaultRule(
            path=str(spec.get("path", "/api/app/config.php")),
            mode=mode,
            times=int(spec.get("times", 1)),
            status=int(spec.get("status", 503)),
            delay=float(spec.get("delay", 15)),
            body=spec.get("body"),
            size=int(spec.get("size", 5 * 1024 * 1024)),
        )
        if rule.times < 0 or not rule.path.startswith("/") or not 100 <= rule.status <= 599 or rule.delay < 0 or rule.size < 0:
            raise ValueError("times >= 0, path starting with '/', status 100-599, delay >= 0 and size >= 0 expected")
        with self._lock:
            self._rules.append(rule)
        return rule

    def clear(self) -> None:
        with self._lock:
            self._rules.clear()

    def take(self, path: str) -> FaultRule | None:
        """The first rule for this path, counting one use of it."""
        with self._lock:
            for rule in self._rules:
                if rule.path == path:
                    if rule.times == 1:
                        self._rules.remove(rule)
                    elif rule.times > 1:
                        rule.times -= 1
                    return rule
        return None

    def describe(self) -> list[dict]:
        with self._lock:
            return [dict(vars(r)) for r in self._rules]
