"""Builds single demo messages: personal mail, newsletters, attachments, receipts, spam and threads."""

import base64
import hashlib
import random
from datetime import datetime, timedelta
from email.headerregistry import Address
from email.message import EmailMessage
from email.policy import SMTP
from email.utils import format_datetime

from .. import images
from . import corpus


class Mailbox:
    """A name and address pair, rendered as a header value."""

    def __init__(self, name: str, email: str):
        self.name = name
        self.email = email

    def header(self) -> Address:
        local, domain = self.email.split("@", 1)
        return Address(self.name, local, domain)

    @property
    def first_name(self) -> str:
        return self.name.split()[0]


class MailFactory:
    def __init__(self, rng: random.Random, owner: Mailbox):
        self.rng = rng
        self.owner = owner
        self._counter = 0

    def _message_id(self, domain: str) -> str:
        self._counter += 1
        digest = hashlib.sha1(f"{self.owner.email}/{self._counter}".encode()).hexdigest()[:16]
        return f"<{digest}.{self._counter}@{domain}>"

    def _base(self, sender: Mailbox, to: list[Mailbox], subject: str, date: datetime) -> EmailMessage:
        msg = EmailMessage(policy=SMTP)
        msg["From"] = sender.header()
        msg["To"] = [m.header() for m in to]
        msg["Subject"] = subject
        msg["Date"] = format_datetime(date)
        msg["Message-ID"] = self._message_id(sender.email.split("@", 1)[1])
        return msg

    def person(self) -> Mailbox:
        return Mailbox(*self.rng.choice(corpus.PEOPLE))

    def _body(self, language: str, to_name: str, from_name: str, paragraphs: int) -> str:
        texts = corpus.PARAGRAPHS_SQ if language == "sq" else corpus.PARAGRAPHS_EN
        lines = [self.rng.choice(corpus.GREETINGS[language]).format(name=to_name), ""]
        for paragraph in self.rng.sample(texts, paragraphs):
            lines += [paragraph, ""]
        lines += [self.rng.choice(corpus.CLOSINGS[language]), from_name]
        return "\n".join(lines) + "\n"

    def _subject(self, language: str) -> str:
        return self.rng.choice(corpus.SUBJECTS_SQ if language == "sq" else corpus.SUBJECTS_EN)

    def personal(self, date: datetime, incoming: bool = True) -> EmailMessage:
        language = self.rng.choice(["sq", "sq", "en"])
        other = self.person()
        sender, recipient = (other, self.owner) if incoming else (self.owner, other)
        msg = self._base(sender, [recipient], self._subject(language), date)
        body = self._body(language, recipient.first_name, sender.first_name, self.rng.randint(1, 3))
        if self.rng.random() < 0.15:
            # Some older mail still arrives in Latin-1 rather than UTF-8.
            msg.set_content(body.replace("ë", "e").replace("Ç", "C").replace("ç", "c"), charset="iso-8859-1")
        else:
            msg.set_content(body)
        return msg

    def newsletter(self, date: datetime) -> EmailMessage:
        name, address, language = self.rng.choice(corpus.NEWSLETTERS)
        sender = Mailbox(name, address)
        headlines = corpus.NEWS_HEADLINES_SQ if language == "sq" else corpus.NEWS_HEADLINES_EN
        picks = self.rng.sample(headlines, 3)
        subject = f"{name}: {picks[0]}"
        msg = self._base(sender, [self.owner], subject, date)
        msg["List-Unsubscribe"] = f"<https://{address.split('@')[1]}/unsubscribe?u=demo>"
        text = "\n\n".join(f"* {h}" for h in picks) + "\n"
        msg.set_content(text)
        banner = images.solid_png(48, 16, (11, 69, 181), (37, 99, 235))
        banner_uri = "data:image/png;base64," + base64.b64encode(banner).decode()
        host = address.split("@")[1]
        items = "".join(
            f'<tr><td style="padding:12px 0;border-bottom:1px solid #e5e7eb">'
            f'<img src="https://images.{host}/story/{i}.jpg" width="120" height="80" alt="" '
            f'style="float:left;margin-right:12px">'
            f'<h2 style="font-size:18px;margin:0 0 6px">{h}</h2>'
            f'<p style="margin:0;color:#4b5563">{self.rng.choice(corpus.PARAGRAPHS_SQ if language == "sq" else corpus.PARAGRAPHS_EN)}</p>'
            f'<a href="https://{host}/read/{i}">{"Lexo më shumë" if language == "sq" else "Read more"}</a></td></tr>'
            for i, h in enumerate(picks))
        html = (
            '<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{font-family:Arial,sans-serif}</style>'
            f'</head><body><table width="600" align="center" cellpadding="0" cellspacing="0">'
            f'<tr><td style="background:#0B45B5;padding:16px"><img src="{banner_uri}" width="96" height="32" '
            f'alt="{name}"></td></tr>{items}'
            f'<tr><td style="padding:16px;font-size:12px;color:#6b7280">© {name} · '
            f'<a href="https://{host}/unsubscribe">{"Çregjistrohu" if language == "sq" else "Unsubscribe"}</a>'
            f'<img src="https://track.{host}/open.gif?id={self._counter}" width="1" height="1" alt="">'
            '</td></tr></table></body></html>')
        msg.add_alternative(html, subtype="html")
        return msg

    def with_attachments(self, date: datetime) -> EmailMessage:
        sender = self.person()
        language = self.rng.choice(["sq", "en"])
        subject = "Dokumentet e kërkuara" if language == "sq" else "The documents you asked for"
        msg = self._base(sender, [self.owner], subject, date)
        msg.set_content(self._body(language, self.owner.first_name, sender.first_name, 1))
        kinds = self.rng.sample(["pdf", "png", "txt"], self.rng.randint(1, 3))
        for kind in kinds:
            if kind == "pdf":
                name = self.rng.choice(["Oferta_përfundimtare.pdf", "Contract draft.pdf", "Raporti_Q3.pdf"])
                data = images.simple_pdf(name[:-4], ["Vontari Demo", f"Date: {date:%Y-%m-%d}",
                                                     "Total: 1,250.00 EUR"])
                msg.add_attachment(data, maintype="application", subtype="pdf", filename=name)
            elif kind == "png":
                colour = tuple(self.rng.randrange(256) for _ in range(3))
                data = images.solid_png(64, 48, colour, (255, 255, 255))
                msg.add_attachment(data, maintype="image", subtype="png",
                                   filename=self.rng.choice(["foto_liqeni.png", "diagram.png"]))
            else:
                text = "Lista e detyrave:\n- Përgatit prezantimin\n- Dërgo faturat\n- Çaj me ekipin\n"
                msg.add_attachment(text, subtype="plain", filename="shënime.txt")
        return msg

    def receipt(self, date: datetime) -> EmailMessage:
        name, address = self.rng.choice(corpus.SHOPS)
        number = self.rng.randint(10000, 99999)
        amount = self.rng.randint(300, 25000) / 100
        msg = self._base(Mailbox(name, address), [self.owner], f"Fatura #{number} – {amount:.2f} €", date)
        msg.set_content(f"Faleminderit për blerjen!\nNumri i faturës: {number}\nShuma: {amount:.2f} €\n")
        msg.add_alternative(
            f'<html><body><h1 style="color:#0B45B5">Faleminderit!</h1><table border="1" cellpadding="6">'
            f'<tr><th>Fatura</th><td>#{number}</td></tr><tr><th>Shuma</th><td>{amount:.2f} €</td></tr>'
            f'</table></body></html>', subtype="html")
        if self.rng.random() < 0.5:
            pdf = images.simple_pdf(f"Invoice {number}", [name, f"Amount: {amount:.2f} EUR"])
            msg.add_attachment(pdf, maintype="application", subtype="pdf", filename=f"fatura-{number}.pdf")
        return msg

    def junk(self, date: datetime) -> EmailMessage:
        sender = Mailbox("Fitues Çmimi", f"winner{self.rng.randint(1, 999)}@lottery.example")
        msg = self._base(sender, [self.owner], "Urime! Keni fituar një iPhone 💰", date)
        msg.set_content("Klikoni këtu për të marrë çmimin tuaj: https://lottery.example/claim\n")
        msg.add_alternative('<html><body><p style="font-size:28px">Klikoni <a href="https://lottery.example/'
                            'claim">KËTU</a>!</p><img src="https://lottery.example/p.gif" width="1" '
                            'height="1"></body></html>', subtype="html")
        return msg

    def draft(self, date: datetime) -> EmailMessage:
        other = self.person()
        msg = self._base(self.owner, [other], "Draft: " + self._subject("sq"), date)
        msg.set_content(self._body("sq", other.first_name, self.owner.first_name, 1))
        return msg

    def thread(self, start: datetime, length: int, participant: Mailbox | None = None) \
            -> list[tuple[EmailMessage, datetime, bool]]:
        """A reply chain alternating between a correspondent and the owner.
        Returns (message, date, sent_by_owner) in order."""
        other = participant or self.person()
        topic = self.rng.choice(corpus.PROJECT_TOPICS)
        language = "sq" if any(ch in topic for ch in "ëç") or self.rng.random() < 0.5 else "en"
        result = []
        references: list[str] = []
        date = start
        for i in range(length):
            from_owner = i % 2 == 1
            sender, recipient = (self.owner, other) if from_owner else (other, self.owner)
            subject = topic if i == 0 else "Re: " + topic
            msg = self._base(sender, [recipient], subject, date)
            if references:
                msg["In-Reply-To"] = references[-1]
                msg["References"] = " ".join(references[-10:])
            body = self._body(language, recipient.first_name, sender.first_name, 1)
            if result:
                previous = result[-1][0].get_content().strip().splitlines()
                body += "\n" + "\n".join("> " + line for line in previous[:8]) + "\n"
            msg.set_content(body)
            references.append(msg["Message-ID"])
            result.append((msg, date, from_owner))
            date = date + timedelta(minutes=self.rng.randint(20, 60 * 30))
        return result
