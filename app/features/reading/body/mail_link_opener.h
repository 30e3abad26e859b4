#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Opens a link from a message body outside the program. Only http, https, mailto and tel links leave;
// any other scheme is ignored silently. The desktop opener is the default; tests hand in their own.
class MailLinkOpener {
public:
    // Hands the link to the desktop; answers false with a reason when nothing took it.
    using Opener = std::function<bool(const QUrl &url, QString *error)>;

    MailLinkOpener();
    explicit MailLinkOpener(Opener opener);

    static bool isOpenable(const QUrl &url);

    // True when the link was handed over. Failures are logged here; MailLinkPrompt tells the user.
    bool open(const QUrl &url) const;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

private:
    Opener m_opener;
};
