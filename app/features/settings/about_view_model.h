#pragma once

#include "features/shell/vontari_mail_app.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The About screen's view model: title, version, device, the provider's links and the problem report.
class AboutViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString appTitle READ appTitle NOTIFY changed)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString device READ device CONSTANT)
    // {name, label, url}: website, privacy, terms, contact; labels in the current language.
    Q_PROPERTY(QVariantList links READ links NOTIFY changed)
    // "© 2026 Vontari" with the provider's copyright name.
    Q_PROPERTY(QString copyright READ copyright NOTIFY changed)
    // The open-source components the program is built on, one "name — licence" text each.
    Q_PROPERTY(QStringList components READ components CONSTANT)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY changed)

public:
    // Opens an address in the external browser; answers whether something took it.
    using Opener = std::function<QCoro::Task<bool>(QUrl url)>;

    explicit AboutViewModel(QObject *parent = nullptr);
    ~AboutViewModel() override;

    VontariMailApp *app() const { return m_app; }
    void setApp(VontariMailApp *app);
    // Replaces the desktop's launcher (tests).
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    QString appTitle() const;
    QString version() const;
    QString device() const;
    QVariantList links() const;
    QString copyright() const;
    QStringList components() const;
    bool sending() const { return m_sending; }
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);

    // "1.0.0+157" → "1.0.0 (157)"; without a "+" the text as it is.
    static QString displayedVersion(const QString &build);

    // Opens the link; an address that does not parse or that nothing opens shows in a snack bar.
    Q_INVOKABLE void openLink(const QString &url);
    // The dialog's Send: a text that is blank once trimmed is not sent; at most 2000 characters are.
    Q_INVOKABLE void reportProblem(const QString &text);

signals:
    void appChanged();
    void changed();
    void snack(const QString &text);
    // A report was answered (sent or failed) or a link handled; for tests.
    void settled();

private:
    QCoro::Task<void> _open(QString url);
    QCoro::Task<void> _report(QString text);

    QPointer<VontariMailApp> m_app;
    Opener m_opener;
    bool m_sending = false;
    bool m_albanian = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
