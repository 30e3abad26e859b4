/*
 * Pins down how RemoteAppSettings reads the admin JSON, writes it back, compares two values and is
 * cached. The table test parses one small JSON document per row and turns one field back into text
 * through field, so a single string comparison covers booleans, numbers, strings, feature flags
 * and nested login texts alike. Other tests fix the key order of toJson, check that a round trip
 * through toJson and fromJson is stable, and check that sameAs ignores the fetch time. They also
 * check how the about addresses fall back to AppConfig and that RemoteConfigCache gives nothing
 * for an empty store or unreadable stored text.
 */
#include "foundation/admin/remote_app_settings.h"
#include "foundation/admin/remote_config_cache.h"
#include "foundation/app_config.h"
#include "support/memory_secure_store.h"

#include "support/run_task.h"
#include <QCoroTask>
#include <QTest>

using Json = RemoteAppSettings::Json;

namespace {

// One field of the settings as text, so that reading rules can be listed in one table.
QString field(const RemoteAppSettings &s, const QString &name)
{
    // Booleans print as true or false, so they compare with the table's text.
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    if (name == "app_title")
        return s.appTitle;
    if (name == "app_version")
        return s.appVersion;
    if (name == "website_label")
        return s.websiteLabel;
    if (name == "maintenance_mode")
        return b(s.maintenanceMode);
    if (name == "force_update")
        return b(s.forceUpdate);
    if (name == "analytics_enabled")
        return b(s.analyticsEnabled);
    if (name == "default_sync_minutes")
        return QString::number(s.defaultSyncMinutes);
    if (name == "retry_count")
        return QString::number(s.retryCount);
    if (name == "primary_color")
        return s.primaryColor;
    if (name == "welcome_en")
        return s.loginWelcomeTitleEn;
    if (name == "welcome_sq")
        return s.loginWelcomeTitleSq;
    if (name == "subtitle_en")
        return s.loginWelcomeSubtitleEn;
    if (name == "headline_en")
        return s.loginHeadlineEn;
    // Printed as compact JSON, so an object compares as {"a":1} and a replaced array as {}.
    if (name == "feature_flags")
        return QString::fromStdString(s.featureFlags.dump());
    if (name == "platform")
        return s.platform;
    // A misspelt name in the table yields this marker and fails the comparison, instead of
    // matching an empty field by chance.
    return QStringLiteral("<unknown field>");
}

RemoteAppSettings read(const char *json)
{
    // Every row holds valid JSON, so only the reading rules are under test, not parsing errors.
    return RemoteAppSettings::fromJson(Json::parse(json));
}

} // namespace

class TestRemoteAppSettings : public QObject {
    Q_OBJECT
private slots:
    void readingRules_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The string "1" is not read as a boolean, so maintenance_mode keeps false; the number 1
        // and true both turn it on.
        QTest::newRow("maintenance string 1 is false") << "{\"maintenance_mode\":\"1\"}"
                                                       << "maintenance_mode"
                                                       << "false";
        QTest::newRow("maintenance number 1 is true") << "{\"maintenance_mode\":1}"
                                                      << "maintenance_mode"
                                                      << "true";
        QTest::newRow("maintenance true") << "{\"maintenance_mode\":true}"
                                          << "maintenance_mode"
                                          << "true";
        // Only 1 counts as true: 2 reads as false, not as "any nonzero number".
        QTest::newRow("force_update 2 is false") << "{\"force_update\":2}"
                                                 << "force_update"
                                                 << "false";
        // analytics_enabled is true when the key is missing, and 0 turns it off.
        QTest::newRow("analytics missing is true") << "{}"
                                                   << "analytics_enabled"
                                                   << "true";
        QTest::newRow("analytics 0 is false") << "{\"analytics_enabled\":0}"
                                              << "analytics_enabled"
                                              << "false";
        // A string, even "false", is not read as a boolean, so analytics stays true.
        QTest::newRow("analytics string false is true") << "{\"analytics_enabled\":\"false\"}"
                                                        << "analytics_enabled"
                                                        << "true";
        // A count may arrive as a numeric string: "10" reads as 10.
        QTest::newRow("sync minutes string") << "{\"default_sync_minutes\":\"10\"}"
                                             << "default_sync_minutes"
                                             << "10";
        // 7.5 gives neither 7 nor 8 but 5, so a fractional value is discarded rather than rounded.
        QTest::newRow("sync minutes fraction") << "{\"default_sync_minutes\":7.5}"
                                               << "default_sync_minutes"
                                               << "5";
        QTest::newRow("sync minutes number") << "{\"default_sync_minutes\":15}"
                                             << "default_sync_minutes"
                                             << "15";
        // Text that is not a number gives 3 for retry_count.
        QTest::newRow("retry garbage") << "{\"retry_count\":\"many\"}"
                                       << "retry_count"
                                       << "3";
        // Titles are trimmed; a title that is blank after trimming takes the built-in title.
        QTest::newRow("blank title") << "{\"app_title\":\"   \"}"
                                     << "app_title"
                                     << "Vontari Mail";
        QTest::newRow("title trimmed") << "{\"app_title\":\"  Posta  \"}"
                                       << "app_title"
                                       << "Posta";
        // A number in a text field keeps its text, so 7 becomes "7"; the platform row below does
        // the same for a boolean.
        QTest::newRow("number as text") << "{\"app_version\":7}"
                                        << "app_version"
                                        << "7";
        // null and the empty string both give the built-in label.
        QTest::newRow("null takes default") << "{\"website_label\":null}"
                                            << "website_label"
                                            << "Vontari";
        QTest::newRow("empty label default") << "{\"website_label\":\"\"}"
                                             << "website_label"
                                             << "Vontari";
        QTest::newRow("bool as text") << "{\"platform\":true}"
                                      << "platform"
                                      << "true";
        // Unlike the label, a primary_color that is present but empty stays empty; only a missing
        // key gives the built-in colour.
        QTest::newRow("present empty colour stays") << "{\"primary_color\":\"\"}"
                                                    << "primary_color"
                                                    << "";
        QTest::newRow("missing colour default") << "{}"
                                                << "primary_color"
                                                << "#0B45B5";
        // The welcome title is looked up first in login_texts.<language>.welcome, then in the
        // top-level login_title_<language>, then in the built-in text.
        QTest::newRow("welcome from login_texts")
            << "{\"login_texts\":{\"en\":{\"welcome\":\"Hi\"}},\"login_title_en\":\"Top\"}"
            << "welcome_en"
            << "Hi";
        // An empty nested welcome does not count and falls through to the top-level title.
        QTest::newRow("empty welcome falls to top-level")
            << "{\"login_texts\":{\"en\":{\"welcome\":\"\"}},\"login_title_en\":\"Top\"}"
            << "welcome_en"
            << "Top";
        // A top-level title that is present is used even when empty, so the built-in text is never
        // reached.
        QTest::newRow("top-level even when empty") << "{\"login_title_en\":\"\"}"
                                                   << "welcome_en"
                                                   << "";
        // An empty nested welcome with no top-level key gives the built-in text.
        QTest::newRow("neither gives built-in") << "{\"login_texts\":{\"en\":{\"welcome\":\"\"}}}"
                                                << "welcome_en"
                                                << "Welcome";
        QTest::newRow("built-in albanian") << "{}"
                                           << "welcome_sq"
                                           << "Mirë se erdhe";
        // login_texts that is not an object is ignored, so the built-in subtitle is used.
        QTest::newRow("subtitle built-in")
            << "{\"login_texts\":\"nonsense\"}"
            << "subtitle_en"
            << "Enter only your email and password. The server is detected automatically.";
        // A language entry that is not an object is ignored; the built-in headline is itself
        // empty, as toJsonKeyOrder shows.
        QTest::newRow("headline non-object language") << "{\"login_texts\":{\"en\":5}}"
                                                      << "headline_en"
                                                      << "";
        // feature_flags is kept only when it is an object; the array row below is replaced by an
        // empty object.
        QTest::newRow("feature flags object") << "{\"feature_flags\":{\"a\":1}}"
                                              << "feature_flags"
                                              << "{\"a\":1}";
        QTest::newRow("feature flags array") << "{\"feature_flags\":[1]}"
                                             << "feature_flags"
                                             << "{}";
    }
    void readingRules()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Each row reads one document and compares a single field as text.
        QCOMPARE(field(read(json.toUtf8().constData()), name), expected);
    }

    void nonObjectReadsDefaults()
    {
        // A top-level value that is not an object, here an array, reads entirely as defaults.
        const auto s = RemoteAppSettings::fromJson(Json::array());
        QCOMPARE(s.appTitle, QStringLiteral("Vontari Mail"));
        // Equal under sameAs to a default-constructed value, so the defaults of fromJson and of
        // the constructor agree.
        QVERIFY(s.sameAs(RemoteAppSettings()));
    }

    void toJsonKeyOrder()
    {
        // The expected list is not alphabetical, so toJson must keep this fixed insertion order,
        // platform first and fetched_at last.
        const Json j = RemoteAppSettings::builtInDefaults().toJson();
        QStringList keys;
        for (const auto &item : j.items())
            keys << QString::fromStdString(item.key());
        const QStringList expected =
            QStringLiteral(
                "platform app_title app_version minimum_version logo_light_url logo_dark_url favicon_url "
                "splash_url "
                "support_url privacy_url terms_url website_url download_url web_push_public_key "
                "website_label "
                "copyright_name login_texts contact_url maintenance_mode force_update analytics_enabled "
                "otp_login_enabled feature_flags primary_color secondary_color login_title_en login_title_sq "
                "login_subtitle_en login_subtitle_sq config_version branding_version release_notes "
                "maintenance_message news_title news_body help_center_url default_sync_minutes "
                "attachment_size_limit_mb request_timeout_seconds retry_count default_language default_theme "
                "fetched_at")
                .split(QLatin1Char(' '));
        QCOMPARE(keys, expected);
        // The built-in login texts nest per language, with headline, tagline, welcome and subtitle
        // in that order.
        QCOMPARE(
            QString::fromStdString(j["login_texts"].dump()),
            QStringLiteral(
                "{\"en\":{\"headline\":\"\",\"tagline\":\"\",\"welcome\":\"Welcome\",\"subtitle\":\"Enter "
                "only "
                "your email and password. The server is detected automatically.\"},\"sq\":{\"headline\":"
                "\"\",\"tagline\":\"\",\"welcome\":\"Mirë se erdhe\",\"subtitle\":\"Vendos vetëm emailin dhe "
                "password-in. Serveri identifikohet automatikisht.\"}}"));
        // Flags and counts are written with JSON types, not as text.
        QVERIFY(j["maintenance_mode"].is_boolean());
        QVERIFY(j["retry_count"].is_number_integer());
        QCOMPARE(RemoteAppSettings::builtInDefaults().appVersion, QStringLiteral("0.26.1"));
    }

    void roundTripAndSameAs()
    {
        RemoteAppSettings a =
            read("{\"app_title\":\"X\",\"maintenance_mode\":1,\"feature_flags\":{\"k\":[1,2]},"
                 "\"fetched_at\":\"2026-12-16T08:05:00.123456Z\"}");
        // Digits past milliseconds are dropped: .123456 reads as 123 ms.
        QCOMPARE(a.fetchedAt->toUTC(), QDateTime(QDate(2026, 12, 16), QTime(8, 5, 0, 123), Qt::UTC));
        const RemoteAppSettings b = RemoteAppSettings::fromJson(a.toJson());
        // Writing, reading and writing again gives the same JSON text, so a round trip loses and
        // reorders nothing.
        QCOMPARE(b.toJson().dump(), a.toJson().dump());
        RemoteAppSettings c = b;
        c.fetchedAt = QDateTime::currentDateTimeUtc();
        QVERIFY(a.sameAs(c)); // the fetch time does not count
        c.appTitle = QStringLiteral("Y");
        QVERIFY(!a.sameAs(c));
        // An unreadable fetched_at still yields a time, close to now; the check below allows 60
        // seconds either way.
        const auto unparsable = read("{\"fetched_at\":\"yesterday\"}");
        QVERIFY(unparsable.fetchedAt.has_value());
        QVERIFY(qAbs(unparsable.fetchedAt->secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }

    void aboutAddresses()
    {
        AppConfig config;
        config.aboutWebsiteUrl = QStringLiteral("https://built.in");
        config.aboutContactUrl = QStringLiteral("https://built.in/contact");
        auto s = read("{\"support_url\":\"https://support\"}");
        // Without a website address in the settings, AppConfig's address is used.
        QCOMPARE(s.aboutWebsiteUrl(config), QStringLiteral("https://built.in"));
        // The contact address falls back to support_url when contact_url is missing; the next two
        // checks show that contact_url wins when present and that AppConfig's address comes last.
        QCOMPARE(s.aboutContactUrl(config), QStringLiteral("https://support"));
        s = read("{\"support_url\":\"https://support\",\"contact_url\":\"https://contact\"}");
        QCOMPARE(s.aboutContactUrl(config), QStringLiteral("https://contact"));
        s = read("{}");
        QCOMPARE(s.aboutContactUrl(config), QStringLiteral("https://built.in/contact"));
    }

    void cacheRoundTripAndBadValues()
    {
        MemorySecureStore store;
        RemoteConfigCache cache(store);
        // An empty store reads as no cached settings, not as defaults.
        QVERIFY(!TestTask::run(cache.read()).has_value());

        auto settings = read("{\"app_title\":\"Cached\"}");
        TestTask::run(cache.save(settings));
        const auto back = TestTask::run(cache.read());
        QVERIFY(back.has_value());
        // Settings read back from the cache are marked as loaded from it.
        QVERIFY(back->loadedFromCache);
        QCOMPARE(back->appTitle, QStringLiteral("Cached"));

        // Empty, blank, non-JSON and non-object text stored under the cache key each read as
        // nothing.
        for (const char *bad : {"", "   ", "not json", "[1,2]", "42"}) {
            TestTask::run(
                store.write(QString::fromLatin1(RemoteConfigCache::kKey), QString::fromLatin1(bad)));
            // The bad text itself is the failure message, so a failing row names itself.
            QVERIFY2(!TestTask::run(cache.read()).has_value(), bad);
        }
    }
};

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRemoteAppSettings)
#include "test_remote_app_settings.moc"
