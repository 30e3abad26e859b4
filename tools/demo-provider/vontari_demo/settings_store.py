"""The remote app settings served by /api/app/config.php, read fresh from a JSON file on every request."""

import json
import os
import threading
from collections import OrderedDict
from datetime import datetime, timezone
from pathlib import Path

BASE_URL_PLACEHOLDER = "${API_BASE_URL}"


def default_settings() -> "OrderedDict[str, object]":
    """RemoteAppSettings in its JSON form, keys in their documented order."""
    base = BASE_URL_PLACEHOLDER
    return OrderedDict([
        ("platform", "windows"),
        ("app_title", "Vontari Mail"),
        ("app_version", "1.0.0"),
        ("minimum_version", "1.0.0"),
        ("logo_light_url", f"{base}/branding/logo_color.png"),
        ("logo_dark_url", f"{base}/branding/logo_white.png"),
        ("favicon_url", f"{base}/branding/app_icon_rounded.png"),
        ("splash_url", ""),
        ("support_url", "https://vontari.test/support"),
        ("privacy_url", "https://vontari.test/privacy"),
        ("terms_url", "https://vontari.test/terms"),
        ("website_url", "https://vontari.test"),
        ("download_url", "https://vontari.test/download"),
        ("web_push_public_key", ""),
        ("website_label", "Vontari"),
        ("copyright_name", "Vontari"),
        ("login_texts", OrderedDict([
            ("en", OrderedDict([("headline", "Your email.\\nA new experience."),
                                ("tagline", "A clean inbox, fast search and all accounts in one app."),
                                ("welcome", "Welcome to the demo"),
                                ("subtitle", "Use the demo address and password printed by the provider.")])),
            ("sq", OrderedDict([("headline", "Emaili yt.\\nNjë eksperiencë e re."),
                                ("tagline", "Inbox i pastër, kërkim i shpejtë dhe të gjitha llogaritë në një "
                                            "aplikacion."),
                                ("welcome", "Mirë se erdhe në demo"),
                                ("subtitle", "Përdor adresën dhe fjalëkalimin e demos që shfaq ofruesi.")])),
        ])),
        ("contact_url", ""),
        ("maintenance_mode", False),
        ("force_update", False),
        ("analytics_enabled", True),
        ("otp_login_enabled", False),
        ("feature_flags", OrderedDict([("demo", True)])),
        ("primary_color", "#0B45B5"),
        ("secondary_color", "#2563EB"),
        ("login_title_en", "Welcome"),
        ("login_title_sq", "Mirë se erdhe"),
        ("login_subtitle_en", "Enter only your email and password. The server is detected automatically."),
        ("login_subtitle_sq", "Vendos vetëm emailin dhe password-in. Serveri identifikohet automatikisht."),
        ("config_version", "demo-1"),
        ("branding_version", "demo-1"),
        ("release_notes", ""),
        ("maintenance_message", ""),
        ("news_title", ""),
        ("news_body", ""),
        ("help_center_url", "https://vontari.test/help"),
        ("default_sync_minutes", 5),
        ("attachment_size_limit_mb", 25),
        ("request_timeout_seconds", 20),
        ("retry_count", 3),
        ("default_language", "auto"),
        ("default_theme", "system"),
    ])


def _merge(target: dict, patch: dict) -> dict:
    """Objects merge member by member; null removes a member; anything else replaces."""
    for key, value in patch.items():
        if value is None:
            target.pop(key, None)
        elif isinstance(value, dict) and isinstance(target.get(key), dict):
            _merge(target[key], value)
        else:
            target[key] = value
    return target


def _expand(value, base_url: str):
    if isinstance(value, str):
        return value.replace(BASE_URL_PLACEHOLDER, base_url)
    if isinstance(value, dict):
        return OrderedDict((k, _expand(v, base_url)) for k, v in value.items())
    if isinstance(value, list):
        return [_expand(v, base_url) for v in value]
    return value


class SettingsStore:
    def __init__(self, path: Path):
        self.path = path
        self._lock = threading.Lock()
        if not path.exists():
            self._write(default_settings())

    def _write(self, settings: dict) -> None:
        tmp = self.path.with_suffix(".tmp")
        tmp.write_text(json.dumps(settings, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
        os.replace(tmp, self.path)

    def _read(self) -> "OrderedDict[str, object]":
        data = json.loads(self.path.read_text(encoding="utf-8"), object_pairs_hook=OrderedDict)
        if not isinstance(data, dict):
            raise ValueError("the settings file does not hold a JSON object")
        return data

    def current(self, base_url: str) -> "OrderedDict[str, object]":
        """The file as it is now (raises ValueError when someone left it broken)."""
        with self._lock:
            settings = _expand(self._read(), base_url)
        settings.setdefault("fetched_at", datetime.now(timezone.utc).isoformat(timespec="milliseconds")
                            .replace("+00:00", "Z"))
        return settings

    def merge(self, patch: dict) -> "OrderedDict[str, object]":
        with self._lock:
            settings = _merge(self._read(), patch)
            self._write(settings)
            return settings

    def reset(self) -> None:
        with self._lock:
            self._write(default_settings())
