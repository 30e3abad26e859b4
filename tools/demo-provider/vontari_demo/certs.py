"""Test certificate authority and server certificate, generated with openssl once per state dir."""

import os
import subprocess
from dataclasses import dataclass
from pathlib import Path


@dataclass(frozen=True)
class TlsFiles:
    ca_cert: Path
    server_cert: Path
    server_key: Path
    server_chain: Path  # server certificate followed by the CA certificate


def _openssl(*args: str, cwd: Path) -> None:
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def ensure_tls_files(state_dir: Path) -> TlsFiles:
    """Creates (or reuses) a CA and a server certificate for 127.0.0.1 and localhost."""
    tls_dir = state_dir / "tls"
    private_dir = tls_dir / "private"
    private_dir.mkdir(parents=True, exist_ok=True)
    os.chmod(tls_dir, 0o755)
    os.chmod(private_dir, 0o700)
    files = TlsFiles(
        ca_cert=tls_dir / "ca.pem",
        server_cert=tls_dir / "server.pem",
        server_key=private_dir / "server.key",
        server_chain=tls_dir / "server-chain.pem",
    )
    if all(p.exists() for p in (files.ca_cert, files.server_cert, files.server_key, files.server_chain)):
        return files

    ca_key = private_dir / "ca.key"
    _openssl("req", "-x509", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "3650",
             "-subj", "/O=Vontari Demo/CN=Vontari Demo Test CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign",
             "-keyout", str(ca_key), "-out", str(files.ca_cert), cwd=tls_dir)
    csr = private_dir / "server.csr"
    _openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256",
             "-subj", "/O=Vontari Demo/CN=localhost",
             "-keyout", str(files.server_key), "-out", str(csr), cwd=tls_dir)
    ext = private_dir / "server.ext"
    ext.write_text("basicConstraints=CA:FALSE\n"
                   "keyUsage=critical,digitalSignature,keyEncipherment\n"
                   "extendedKeyUsage=serverAuth\n"
                   "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    _openssl("x509", "-req", "-in", str(csr), "-CA", str(files.ca_cert), "-CAkey", str(ca_key),
             "-CAcreateserial", "-days", "825", "-sha256", "-extfile", str(ext),
             "-out", str(files.server_cert), cwd=tls_dir)
    files.server_chain.write_bytes(files.server_cert.read_bytes() + files.ca_cert.read_bytes())
    for key in (ca_key, files.server_key):
        os.chmod(key, 0o600)
    for cert in (files.ca_cert, files.server_cert, files.server_chain):
        os.chmod(cert, 0o644)
    return files
