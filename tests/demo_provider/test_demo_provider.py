"""Integration tests of the demo provider: provisioning API, IMAP (TLS and STARTTLS), SMTP submission."""

import imaplib
import json
import os
import re
import smtplib
import ssl
import time
import unittest
import urllib.error
import urllib.request
import uuid
from email.message import EmailMessage
from pathlib import Path

from provider_process import ProviderProcess


class DemoProviderTest(unittest.TestCase):
    provider: ProviderProcess

    @classmethod
    def setUpClass(cls):
        cls.provider = ProviderProcess("--messages", "40")
        cls.tls = ssl.create_default_context(cafile=cls.provider["VONTARI_EXTRA_CA_CERTS"])

    @classmethod
    def tearDownClass(cls):
        cls.provider.stop()

    # --- helpers --------------------------------------------------------------------------------------
    def request(self, method: str, path: str, body=None, headers=None, app_key=True):
        headers = dict(headers or {})
        if app_key:
            headers["X-App-Key"] = self.provider["VONTARI_APP_KEY"]
        data = None
        if body is not None:
            data = body if isinstance(body, bytes) else json.dumps(body).encode()
            headers.setdefault("Content-Type", "application/json")
        req = urllib.request.Request(self.provider["VONTARI_API_BASE_URL"] + path, data=data, headers=headers,
                                     method=method)
        try:
            with urllib.request.urlopen(req, context=self.tls, timeout=30) as response:
                return response.status, response.headers.get("Content-Type", ""), response.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers.get("Content-Type", ""), error.read()

    def get_config(self, app_key=True):
        return self.request("GET", "/api/app/config.php?platform=windows", app_key=app_key)

    def login(self, email, password, app_key=True):
        status, _, body = self.request("POST", "/api/login.php", {
            "email": email, "password": password, "device_id": "test-device", "device_name": "Windows Desktop",
            "platform": "windows", "app_version": "1.0.0+157"}, app_key=app_key)
        return status, json.loads(body)

    def imaps(self, email_key="DEMO_EMAIL", password_key="DEMO_PASSWORD"):
        imap = imaplib.IMAP4_SSL("127.0.0.1", int(self.provider["IMAPS_PORT"]), ssl_context=self.tls)
        imap.login(self.provider[email_key], self.provider[password_key])
        return imap

    def wait_for_message(self, email_key, password_key, message_id):
        """Polls the recipient's INBOX until the message shows up (LMTP delivery is synchronous, so the
        first look normally succeeds)."""
        deadline = time.monotonic() + 20
        with self.imaps(email_key, password_key) as imap:
            while time.monotonic() < deadline:
                imap.select("INBOX")
                _, found = imap.uid("SEARCH", None, "HEADER", "Message-ID", message_id)
                if found[0]:
                    _, data = imap.uid("FETCH", found[0].split()[-1], "(BODY.PEEK[])")
                    return data[0][1]
                imap.noop()
        self.fail(f"{message_id} never reached {self.provider[email_key]}")

    def new_message(self, to_key):
        message = EmailMessage()
        message["From"] = self.provider["DEMO_EMAIL"]
        message["To"] = self.provider[to_key]
        message["Subject"] = "Provë dërgimi – çaj"
        message["Message-ID"] = f"<{uuid.uuid4().hex}@vontari.test>"
        message.set_content("Përshëndetje nga testi.\n")
        return message

    # --- printed values -------------------------------------------------------------------------------
    def test_printed_values(self):
        p = self.provider
        self.assertRegex(p["VONTARI_API_BASE_URL"], r"^https://127\.0\.0\.1:\d+$")
        self.assertRegex(p["VONTARI_APP_KEY"], r"^[0-9a-f]{64}$")
        self.assertTrue(Path(p["VONTARI_EXTRA_CA_CERTS"]).read_text().startswith("-----BEGIN CERTIFICATE-----"))
        for key in ("IMAPS_PORT", "IMAP_PORT", "SMTPS_PORT", "SMTP_PORT"):
            self.assertTrue(0 < int(p[key]) < 65536, key)
        self.assertTrue(Path(p["SETTINGS_FILE"]).is_file())
        self.assertTrue(p["DEMO_EMAIL"].endswith("@vontari.test"))
        self.assertGreaterEqual(len(p["DEMO_PASSWORD"]), 12)

    # --- provisioning API -----------------------------------------------------------------------------
    def test_config_needs_the_app_key(self):
        status, _, body = self.get_config(app_key=False)
        self.assertEqual(status, 401)
        self.assertIn("error", json.loads(body))
        status, _, _ = self.request("GET", "/api/app/config.php?platform=windows",
                                    headers={"X-App-Key": "0" * 64}, app_key=False)
        self.assertEqual(status, 403)
        status, content_type, body = self.get_config()
        self.assertEqual(status, 200)
        self.assertIn("application/json", content_type)
        data = json.loads(body)["data"]
        self.assertEqual(data["platform"], "windows")
        self.assertEqual(data["app_title"], "Vontari Mail")
        self.assertEqual(list(data["login_texts"]), ["en", "sq"])
        self.assertTrue(data["logo_light_url"].startswith(self.provider["VONTARI_API_BASE_URL"] + "/branding/"))

    def test_settings_changes_show_on_the_next_request(self):
        settings_file = Path(self.provider["SETTINGS_FILE"])
        original = settings_file.read_text(encoding="utf-8")
        try:
            edited = json.loads(original)
            edited["app_title"] = "Vontari Provë"
            settings_file.write_text(json.dumps(edited, ensure_ascii=False), encoding="utf-8")
            self.assertEqual(json.loads(self.get_config()[2])["data"]["app_title"], "Vontari Provë")

            status, _, _ = self.request("POST", "/demo/settings", {"maintenance_mode": True}, app_key=False)
            self.assertEqual(status, 401)
            status, _, _ = self.request("POST", "/demo/settings",
                                        {"maintenance_mode": True, "login_texts": {"sq": {"welcome": "Tungjatjeta"}}})
            self.assertEqual(status, 200)
            data = json.loads(self.get_config()[2])["data"]
            self.assertIs(data["maintenance_mode"], True)
            self.assertEqual(data["login_texts"]["sq"]["welcome"], "Tungjatjeta")
            self.assertTrue(data["login_texts"]["sq"]["tagline"], "merging keeps the other members")
            self.assertEqual(data["app_title"], "Vontari Provë")
        finally:
            settings_file.write_text(original, encoding="utf-8")

    def test_faults_make_the_config_endpoint_misbehave_once(self):
        for fault, expected_status, check in (
                ({"mode": "status", "status": 503}, 503, lambda body: body.lstrip().startswith(b"<html")),
                ({"mode": "not_json"}, 200, lambda body: not body.lstrip().startswith(b"{")),
        ):
            with self.subTest(fault=fault):
                self.assertEqual(self.request("POST", "/demo/fault", fault)[0], 200)
                status, _, body = self.get_config()
                self.assertEqual(status, expected_status)
                self.assertTrue(check(body), body[:80])
                status, _, body = self.get_config()
                self.assertEqual(status, 200)
                self.assertIn("data", json.loads(body))
        self.assertEqual(self.request("POST", "/demo/fault", {"mode": "explode"})[0], 422)

    def test_login_answers_the_account_settings(self):
        status, answer = self.login("  " + self.provider["DEMO_EMAIL"].upper() + " ", self.provider["DEMO_PASSWORD"])
        self.assertEqual(status, 200, answer)
        data = answer["data"]
        self.assertEqual(data["email"], self.provider["DEMO_EMAIL"])
        self.assertTrue(data["access_token"])
        self.assertRegex(data["expires_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(data["server"]["imap"], {"host": "127.0.0.1", "port": int(self.provider["IMAPS_PORT"]),
                                                  "security": "ssl"})
        self.assertEqual(data["server"]["smtp"], {"host": "127.0.0.1", "port": int(self.provider["SMTPS_PORT"]),
                                                  "security": "ssl"})
        status, answer = self.login(self.provider["DEMO2_EMAIL"], self.provider["DEMO2_PASSWORD"])
        self.assertEqual(answer["data"]["server"]["imap"]["security"], "starttls")
        self.assertEqual(answer["data"]["server"]["imap"]["port"], int(self.provider["IMAP_PORT"]))
        self.assertEqual(answer["data"]["server"]["smtp"]["port"], int(self.provider["SMTP_PORT"]))

    def test_login_refusals(self):
        cases = [
            ("wrong password", self.provider["DEMO_EMAIL"], "not-the-password", True, 401),
            ("unknown user", "nobody@vontari.test", "whatever", True, 401),
            ("missing key", self.provider["DEMO_EMAIL"], self.provider["DEMO_PASSWORD"], False, 401),
            ("empty password", self.provider["DEMO_EMAIL"], "", True, 422),
        ]
        for name, email, password, app_key, expected in cases:
            with self.subTest(name):
                status, answer = self.login(email, password, app_key=app_key)
                self.assertEqual(status, expected)
                self.assertIsInstance(answer.get("error"), str)
                self.assertNotIn("data", answer)

    def test_logout_revokes_the_token(self):
        _, answer = self.login(self.provider["DEMO_EMAIL"], self.provider["DEMO_PASSWORD"])
        auth = {"Authorization": "Bearer " + answer["data"]["access_token"]}
        status, _, _ = self.request("GET", "/api/account/signature.php", headers=auth)
        self.assertEqual(status, 200)
        self.assertEqual(self.request("POST", "/api/logout.php", headers=auth, app_key=False)[0], 200)
        self.assertEqual(self.request("POST", "/api/logout.php", headers=auth, app_key=False)[0], 401)
        self.assertEqual(self.request("GET", "/api/account/signature.php", headers=auth)[0], 401)

    def test_signature_round_trip(self):
        _, answer = self.login(self.provider["DEMO2_EMAIL"], self.provider["DEMO2_PASSWORD"])
        auth = {"Authorization": "Bearer " + answer["data"]["access_token"]}
        status, _, body = self.request("GET", "/api/account/signature.php", headers=auth)
        self.assertEqual(json.loads(body)["data"], {"text": "", "html": "", "updated_at": None})
        status, _, body = self.request("POST", "/api/account/signature.php",
                                       {"text": "Drita\nVontari", "html": "<b>Drita</b>"}, headers=auth)
        self.assertEqual(status, 200)
        record = json.loads(self.request("GET", "/api/account/signature.php", headers=auth)[2])["data"]
        self.assertEqual(record["html"], "<b>Drita</b>")
        self.assertTrue(record["updated_at"].endswith("Z"))

    def test_signature_controls_and_expired_tokens(self):
        email = self.provider["LEGACY_EMAIL"]
        _, answer = self.login(email, self.provider["LEGACY_PASSWORD"])
        auth = {"Authorization": "Bearer " + answer["data"]["access_token"]}
        # A test sets the server's record with any change time, even one that is no time at all.
        for updated_at in ("2030-02-03T04:05:06.000Z", None, "not a time"):
            with self.subTest(updated_at=updated_at):
                status, _, _ = self.request("POST", "/demo/signature",
                                            {"email": email, "text": "T", "html": "<i>T</i>", "updated_at": updated_at})
                self.assertEqual(status, 200)
                record = json.loads(self.request("GET", "/api/account/signature.php", headers=auth)[2])["data"]
                self.assertEqual(record, {"text": "T", "html": "<i>T</i>", "updated_at": updated_at})
        read = json.loads(self.request("GET", "/demo/signature?email=" + email.upper())[2])["data"]
        self.assertEqual(read["text"], "T")
        # An expired token is refused; signing in again gives one that works.
        status, _, body = self.request("POST", "/demo/tokens/expire", {"email": email})
        self.assertEqual(status, 200)
        self.assertGreaterEqual(json.loads(body)["expired"], 1)
        self.assertEqual(self.request("GET", "/api/account/signature.php", headers=auth)[0], 401)
        _, answer = self.login(email, self.provider["LEGACY_PASSWORD"])
        fresh = {"Authorization": "Bearer " + answer["data"]["access_token"]}
        self.assertEqual(self.request("GET", "/api/account/signature.php", headers=fresh)[0], 200)

    def test_huge_answer_fault(self):
        status, _, _ = self.request("POST", "/demo/fault",
                                    {"path": "/api/app/report-error.php", "mode": "huge", "size": 300000})
        self.assertEqual(status, 200)
        status, _, body = self.request("POST", "/api/app/report-error.php", {"message": "x"})
        self.assertEqual((status, len(body)), (200, 300000))
        self.assertEqual(json.loads(body)["data"], "x" * (300000 - len('{"data": ""}')))

    def test_problem_report_and_telemetry(self):
        report = {"platform": "windows", "installation_id": "ab" * 32, "app_version": "1.0.0+157",
                  "severity": "warning", "module": "user_report", "error_type": "User report",
                  "message": "Nuk hapet mesazhi", "screen": "about", "device_name": "Windows Desktop",
                  "locale": "sq"}
        status, _, body = self.request("POST", "/api/app/report-error.php", report, app_key=False)
        answer = json.loads(body)
        self.assertEqual(status, 200)
        self.assertIs(answer["ok"], True)
        self.assertRegex(answer["reference"], r"^VM-\d{8}-[0-9A-F]{6}$")
        self.assertIn("Nuk hapet mesazhi", Path(self.provider["REPORTS_FILE"]).read_text(encoding="utf-8"))
        self.assertEqual(self.request("POST", "/api/app/report-error.php", b"{not json", app_key=False)[0], 400)

        status, _, body = self.request("POST", "/api/telemetry/collect.php",
                                       {"installation_id": "ab" * 32, "events": [{"type": "lifecycle"}]},
                                       app_key=False)
        self.assertEqual((status, json.loads(body)["accepted"]), (200, 1))

    def test_avatar_for_known_addresses_only(self):
        import hashlib
        known = hashlib.sha256(self.provider["DEMO_EMAIL"].encode()).hexdigest()
        status, content_type, body = self.request("GET", f"/api/avatar.php?h={known}&d=vontari.test", app_key=False)
        self.assertEqual((status, content_type), (200, "image/png"))
        self.assertTrue(body.startswith(b"\x89PNG"))
        self.assertEqual(body[16:24], (128).to_bytes(4, "big") * 2)  # IHDR width and height
        other = hashlib.sha256(b"arta.hoxha@example.com").hexdigest()
        other_body = self.request("GET", f"/api/avatar.php?h={other}&d=example.com", app_key=False)[2]
        self.assertTrue(other_body.startswith(b"\x89PNG"))
        self.assertNotEqual(other_body, body)
        unknown = hashlib.sha256(b"stranger@example.com").hexdigest()
        self.assertEqual(self.request("GET", f"/api/avatar.php?h={unknown}&d=example.com", app_key=False)[0], 404)

    # --- IMAP -----------------------------------------------------------------------------------------
    def test_imaps_login_with_the_test_ca(self):
        with self.imaps() as imap:
            status, data = imap.select("INBOX", readonly=True)
            self.assertEqual(status, "OK")
            self.assertGreater(int(data[0]), 0)
            _, capabilities = imap.capability()
            for capability in ("IDLE", "MOVE", "UIDPLUS", "CONDSTORE", "QRESYNC", "SPECIAL-USE"):
                self.assertIn(capability.encode(), capabilities[0].split())
        untrusting = ssl.create_default_context()
        with self.assertRaises(ssl.SSLCertVerificationError):
            imaplib.IMAP4_SSL("127.0.0.1", int(self.provider["IMAPS_PORT"]), ssl_context=untrusting)

    def test_imap_starttls(self):
        imap = imaplib.IMAP4("127.0.0.1", int(self.provider["IMAP_PORT"]))
        try:
            # Dovecot 2.3 counts loopback peers as secure, so it does not announce LOGINDISABLED here.
            self.assertIn("STARTTLS", imap.capabilities)
            imap.starttls(ssl_context=self.tls)
            self.assertEqual(imap.sock.getpeercert()["subjectAltName"][0], ("IP Address", "127.0.0.1"))
            imap.login(self.provider["DEMO2_EMAIL"], self.provider["DEMO2_PASSWORD"])
            self.assertEqual(imap.select("INBOX")[0], "OK")
        finally:
            imap.logout()

    def test_special_use_folders(self):
        with self.imaps() as imap:
            _, listing = imap.list()
        flags = {}
        for line in listing:
            match = re.match(rb'\((?P<flags>[^)]*)\) "(?P<sep>.)" (?P<name>.+)$', line)
            flags[match["name"].decode().strip('"')] = set(match["flags"].decode().split())
        for name, flag in (("Drafts", "\\Drafts"), ("Sent", "\\Sent"), ("Junk", "\\Junk"), ("Trash", "\\Trash"),
                           ("Archive", "\\Archive")):
            self.assertIn(flag, flags.get(name, set()), name)
        for custom in ("Projects", "Receipts", "Projects/Vontari"):
            self.assertIn(custom, flags)

        with self.imaps("LEGACY_EMAIL", "LEGACY_PASSWORD") as imap:
            _, listing = imap.list()
        text = b"\n".join(listing).decode()
        self.assertIn('"." INBOX.Sent', text)
        self.assertIn('"." INBOX.Drafts', text)
        self.assertNotRegex(text, r"\\(Sent|Drafts|Trash|Junk|Archive)\b")

    def test_seeded_mail_has_threads_attachments_and_albanian_text(self):
        with self.imaps() as imap:
            imap.select("INBOX", readonly=True)
            _, replies = imap.uid("SEARCH", None, "HEADER", "In-Reply-To", "@")
            self.assertTrue(replies[0], "threads with In-Reply-To")
            _, everything = imap.uid("FETCH", "1:*", "(BODY.PEEK[HEADER.FIELDS (SUBJECT)] BODYSTRUCTURE)")
        blob = b"\n".join(part[0] + part[1] if isinstance(part, tuple) else part for part in everything)
        self.assertIn(b"=?utf-8?", blob, "RFC 2047 encoded subjects")
        self.assertIn(b'"application" "pdf"', blob.lower())

    # --- SMTP -----------------------------------------------------------------------------------------
    def test_smtps_submission_reaches_both_users(self):
        message = self.new_message("DEMO2_EMAIL")
        message["Cc"] = self.provider["DEMO_EMAIL"]
        with smtplib.SMTP_SSL("127.0.0.1", int(self.provider["SMTPS_PORT"]), context=self.tls, timeout=30) as smtp:
            smtp.login(self.provider["DEMO_EMAIL"], self.provider["DEMO_PASSWORD"])
            smtp.send_message(message)
        for who in (("DEMO2_EMAIL", "DEMO2_PASSWORD"), ("DEMO_EMAIL", "DEMO_PASSWORD")):
            raw = self.wait_for_message(*who, message["Message-ID"])
            self.assertIn("Përshëndetje nga testi.", raw.decode("utf-8", "replace"))

    def test_starttls_submission_refuses_auth_before_tls(self):
        with smtplib.SMTP("127.0.0.1", int(self.provider["SMTP_PORT"]), timeout=30) as smtp:
            smtp.ehlo()
            self.assertTrue(smtp.has_extn("starttls"))
            self.assertFalse(smtp.has_extn("auth"))
            code, _ = smtp.docmd("AUTH", "PLAIN AGRlbW8AeA==")
            self.assertGreaterEqual(code, 500)
            smtp.starttls(context=self.tls)
            smtp.ehlo()
            self.assertTrue(smtp.has_extn("auth"))
            with self.assertRaises(smtplib.SMTPAuthenticationError):
                smtp.login(self.provider["DEMO2_EMAIL"], "wrong")
            smtp.login(self.provider["DEMO2_EMAIL"], self.provider["DEMO2_PASSWORD"])
            message = self.new_message("DEMO_EMAIL")
            message.replace_header("From", self.provider["DEMO2_EMAIL"])
            smtp.send_message(message)
        self.wait_for_message("DEMO_EMAIL", "DEMO_PASSWORD", message["Message-ID"])

    def test_smtp_refuses_unknown_local_users_and_keeps_outside_mail(self):
        with smtplib.SMTP_SSL("127.0.0.1", int(self.provider["SMTPS_PORT"]), context=self.tls, timeout=30) as smtp:
            with self.assertRaises(smtplib.SMTPSenderRefused):
                smtp.sendmail(self.provider["DEMO_EMAIL"], ["x@example.com"], b"Subject: x\r\n\r\nx\r\n")
        with smtplib.SMTP_SSL("127.0.0.1", int(self.provider["SMTPS_PORT"]), context=self.tls, timeout=30) as smtp:
            smtp.login(self.provider["DEMO_EMAIL"], self.provider["DEMO_PASSWORD"])
            with self.assertRaises(smtplib.SMTPRecipientsRefused):
                smtp.sendmail(self.provider["DEMO_EMAIL"], ["nobody@vontari.test"], b"Subject: x\r\n\r\nx\r\n")
            smtp.sendmail(self.provider["DEMO_EMAIL"], ["friend@example.com"], b"Subject: outside\r\n\r\nx\r\n")
        outbox = list(Path(self.provider["OUTBOX_DIR"]).glob("*.eml"))
        self.assertTrue(any(b"friend@example.com" in p.read_bytes() for p in outbox))


class DemoProviderLifecycleTest(unittest.TestCase):
    def test_stop_leaves_nothing_behind(self):
        provider = ProviderProcess("--messages", "3")
        state_dir = provider["STATE_DIR"]
        pids = [int(provider["PROVIDER_PID"]), int(provider["DOVECOT_PID"])]
        self.assertEqual(provider.stop(), 0)
        for pid in pids:
            with self.assertRaises(ProcessLookupError, msg=f"pid {pid} still running"):
                os.kill(pid, 0)
        self.assertFalse(os.path.exists(state_dir))
        leftovers = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    cmdline = Path(f"/proc/{entry}/cmdline").read_bytes()
                except OSError:
                    continue
                if state_dir.encode() in cmdline:
                    leftovers.append(entry)
        self.assertEqual(leftovers, [])

    def test_state_dir_is_kept_and_reused(self):
        import tempfile
        with tempfile.TemporaryDirectory() as state:
            first = ProviderProcess("--messages", "3", "--state-dir", state)
            key, password = first["VONTARI_APP_KEY"], first["DEMO_PASSWORD"]
            first.stop()
            self.assertTrue(Path(state, "settings.json").exists())
            second = ProviderProcess("--messages", "3", "--state-dir", state)
            try:
                self.assertEqual((second["VONTARI_APP_KEY"], second["DEMO_PASSWORD"]), (key, password))
            finally:
                second.stop()


if __name__ == "__main__":
    unittest.main()
