"""Tiny PNG and PDF files built with the standard library (attachments, inline images, avatars)."""

import struct
import zlib


def _chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def solid_png(width: int, height: int, rgb: tuple[int, int, int], stripe: tuple[int, int, int] | None = None) -> bytes:
    """An RGB PNG in one colour, optionally with a diagonal stripe so it is not a flat box."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            colour = stripe if stripe and abs(x - y) < max(1, width // 8) else rgb
            rows.extend(colour)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + _chunk(b"IEND", b""))


# Portrait colours: backgrounds, clothes, skin tones and hair, picked by bytes of the person's hash.
_BACKGROUNDS = [(207, 226, 255), (255, 224, 204), (214, 240, 221), (243, 222, 255), (255, 240, 196),
                (204, 238, 242), (255, 214, 222), (226, 230, 236)]
_CLOTHES = [(37, 99, 235), (220, 38, 38), (5, 150, 105), (124, 58, 237), (217, 119, 6), (15, 118, 110),
            (190, 24, 93), (71, 85, 105)]
_SKIN = [(255, 219, 172), (241, 194, 125), (224, 172, 105), (198, 134, 66), (141, 85, 36), (255, 205, 178)]
_HAIR = [(35, 28, 24), (84, 52, 30), (140, 90, 45), (200, 160, 90), (120, 120, 125), (60, 40, 30)]


def portrait_png(size: int, hex_digest: str) -> bytes:
    """A head-and-shoulders picture, as a person might use for an avatar, with colours chosen by the hash."""
    seed = bytes.fromhex(hex_digest[:8].ljust(8, "0"))
    background = _BACKGROUNDS[seed[0] % len(_BACKGROUNDS)]
    clothes = _CLOTHES[seed[1] % len(_CLOTHES)]
    skin = _SKIN[seed[2] % len(_SKIN)]
    hair = _HAIR[seed[3] % len(_HAIR)]
    long_hair = seed[3] & 0x80

    def colour_at(x: float, y: float) -> tuple[int, int, int]:
        # Shapes from front to back, in a unit square: face, hair, neck, shoulders.
        if (x - 0.5) ** 2 + ((y - 0.43) / 1.12) ** 2 < 0.155 ** 2:
            return skin
        if (x - 0.5) ** 2 + (y - 0.39) ** 2 < 0.185 ** 2 or (
                long_hair and abs(x - 0.5) < 0.185 and 0.39 <= y < 0.66):
            return hair
        if abs(x - 0.5) < 0.07 and 0.5 < y < 0.7:
            return skin
        if ((x - 0.5) / 0.36) ** 2 + ((y - 1.0) / 0.32) ** 2 < 1:
            return clothes
        return background

    samples = [(i + 0.5) / 3 for i in range(3)]
    rows = bytearray()
    for py in range(size):
        rows.append(0)
        for px in range(size):
            total = [0, 0, 0]
            for sy in samples:
                for sx in samples:
                    colour = colour_at((px + sx) / size, (py + sy) / size)
                    total[0] += colour[0]
                    total[1] += colour[1]
                    total[2] += colour[2]
            rows.extend(round(channel / 9) for channel in total)
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + _chunk(b"IEND", b""))


def colour_from_hex(hex_digest: str) -> tuple[int, int, int]:
    value = int(hex_digest[:6], 16)
    return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF


def simple_pdf(title: str, lines: list[str]) -> bytes:
    """A valid one-page PDF showing a few lines of Latin-1 text."""
    def esc(text: str) -> str:
        text = text.encode("latin-1", "replace").decode("latin-1")
        return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")

    content_lines = ["BT", "/F1 18 Tf", "60 780 Td", f"({esc(title)}) Tj", "/F1 11 Tf"]
    for line in lines:
        content_lines += ["0 -22 Td", f"({esc(line)}) Tj"]
    content_lines.append("ET")
    stream = "\n".join(content_lines).encode("latin-1")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)
