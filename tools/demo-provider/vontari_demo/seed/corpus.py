"""Words and phrases the generator combines into realistic demo mail (English and Albanian)."""

PEOPLE = [
    ("Arta Hoxha", "arta.hoxha@example.com"),
    ("Besnik Gashi", "besnik.gashi@example.org"),
    ("Elira Çela", "elira.cela@example.net"),
    ("Gëzim Berisha", "gezim.berisha@example.com"),
    ("Jonida Shehu", "jonida@example.org"),
    ("Lorenc Dervishi", "lorenc.dervishi@example.net"),
    ("Mira Kola", "mira.kola@example.com"),
    ("Ndriçim Leka", "ndricim.leka@example.org"),
    ("Sara Mitchell", "sara.mitchell@example.com"),
    ("Tom Becker", "tom.becker@example.net"),
    ("Valbona Rama", "valbona.rama@example.org"),
    ("Xhesika Bajrami", "xhesika@example.com"),
]

NEWSLETTERS = [
    ("Lajme Ditore", "lajme@news.example", "sq"),
    ("Tech Weekly", "digest@techweekly.example", "en"),
    ("Udhëtime & Oferta", "oferta@travel.example", "sq"),
    ("Open Source Monthly", "hello@osm.example", "en"),
]

SHOPS = [
    ("Dyqani Online", "fatura@shop.example"),
    ("CloudHost Billing", "billing@cloudhost.example"),
    ("Kafe Tirana", "no-reply@kafe.example"),
]

SUBJECTS_SQ = [
    "Takimi i javës së ardhshme",
    "Dokumentet për projektin",
    "Pyetje për faturën e muajit",
    "Përshëndetje nga Durrësi",
    "Çfarë mendon për propozimin?",
    "Rikujtesë: afati i dorëzimit",
    "Ftesë për darkë të shtunën",
    "Ndryshime në orarin e punës",
    "Raporti tremujor është gati",
    "Fotot nga ekskursioni",
]

SUBJECTS_EN = [
    "Quarterly planning notes",
    "Can we move our call?",
    "Draft contract for review",
    "Welcome to the team!",
    "Server maintenance window",
    "Lunch on Friday?",
    "Feedback on the new design",
    "Invoice question",
    "Conference travel details",
    "Release checklist",
]

PARAGRAPHS_SQ = [
    "Faleminderit për mesazhin e djeshëm. E kam lexuar me kujdes dhe mendoj se jemi në rrugën e duhur.",
    "Të lutem më dërgo dokumentet deri të enjten, që të kemi kohë t'i shqyrtojmë bashkë me ekipin.",
    "Takimi do të mbahet në sallën e konferencave në katin e tretë. Kafeja dhe ëmbëlsirat janë gati.",
    "Çmimi përfundimtar do të konfirmohet pas bisedës me furnizuesin. Deri atëherë, mos e ndaj ofertën.",
    "Më vjen mirë që projekti po ecën. Ekipi ka bërë punë të shkëlqyer këtë javë.",
    "Nëse ke ndonjë pyetje, më shkruaj ose më telefono në çdo kohë gjatë ditës.",
    "Kam bashkëngjitur skedarët që më kërkove. Më trego nëse mungon diçka.",
    "Moti në Shkodër ishte i mrekullueshëm, liqeni dukej si pikturë.",
]

PARAGRAPHS_EN = [
    "Thanks for getting back to me so quickly. I went through your notes and they look good to me.",
    "Could you send the updated figures before Thursday? I would like to share them with the team.",
    "The meeting is in the large conference room on the third floor. Coffee will be ready at nine.",
    "I attached the files you asked for. Let me know if anything is missing or unclear.",
    "We are on track for the release, but the migration still needs one more round of testing.",
    "Happy to help with the review. I left a few comments inline, nothing blocking.",
    "The venue confirmed our booking for twenty people, including the projector and the terrace.",
    "Let's keep this short: the budget is approved, the timeline is not. Can we talk tomorrow?",
]

GREETINGS = {"sq": ["Përshëndetje {name},", "I dashur {name},", "Tungjatjeta {name},"],
             "en": ["Hi {name},", "Hello {name},", "Dear {name},"]}
CLOSINGS = {"sq": ["Me respekt,", "Gjithë të mirat,", "Faleminderit,"],
            "en": ["Best regards,", "Cheers,", "Thanks,"]}

NEWS_HEADLINES_SQ = ["Festivali i verës rikthehet në Korçë", "Rruga e re bregdetare hapet për qarkullim",
                     "Ekipi kombëtar fiton ndeshjen e çerekfinales", "Çmimet e energjisë ulen këtë dimër"]
NEWS_HEADLINES_EN = ["Ten tips for a calmer inbox", "What is new in Qt 6.4",
                     "A field guide to IMAP IDLE", "Why plain text mail still matters"]

PROJECT_TOPICS = ["Faza e dytë e projektit Vontari", "Migration to the new data centre",
                  "Redesign of the mobile onboarding", "Buxheti i vitit 2026"]
