"""Starts tools/demo-provider/run for a test and reads its KEY=VALUE lines until READY."""

import os
import select
import signal
import subprocess
import tempfile
import time
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("VONTARI_SOURCE_DIR", Path(__file__).resolve().parents[2]))


class ProviderProcess:
    def __init__(self, *args: str, timeout: float = 120.0):
        self.stderr_file = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [str(SOURCE_DIR / "tools" / "demo-provider" / "run"), "--exit-with-parent", *args],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.stderr_file)
        self.values: dict[str, str] = {}
        self._read_until_ready(timeout)

    def _stderr(self) -> str:
        self.stderr_file.seek(0)
        return self.stderr_file.read().decode("utf-8", "replace")

    def _read_until_ready(self, timeout: float) -> None:
        deadline = time.monotonic() + timeout
        buffer = b""
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                self.stop()
                raise RuntimeError("demo provider not ready in time; stderr:\n" + self._stderr())
            ready, _, _ = select.select([self.process.stdout], [], [], remaining)
            if not ready:
                continue
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                self.process.wait(10)
                raise RuntimeError(f"demo provider exited ({self.process.returncode}); stderr:\n" + self._stderr())
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                text = line.decode("utf-8")
                if text == "READY":
                    return
                key, _, value = text.partition("=")
                self.values[key] = value

    def __getitem__(self, key: str) -> str:
        return self.values[key]

    def stop(self, timeout: float = 30.0) -> int:
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process.stdout:
            self.process.stdout.close()
        self.stderr_file.close()
        return self.process.returncode
