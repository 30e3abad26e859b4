#include "foundation/telemetry/analytics_lifecycle_observer.h"
#include "foundation/telemetry/analytics_service.h"
#include "foundation/telemetry/http_telemetry_transport.h"
#include "foundation/telemetry/secure_telemetry_store.h"
#include "foundation/uncaught_errors.h"
#include "support/demo_provider_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

#include <memory>

using namespace std::chrono_literals;

namespace {
const QString kQueueKey = QStringLiteral("vontari_mail_telemetry_queue_v1");
} // namespace

// The telemetry queue against the demo provider's "/api/telemetry/collect.php", which keeps every batch it
// received (TELEMETRY_FILE, one per line): thresholds and batch sizes, failed uploads kept, consent, and
// redaction of what actually arrived.
class TestAnalyticsProvider : public QObject {
    Q_OBJECT

    DemoProviderFixture provider;
    MemorySecureStore secure;
    std::unique_ptr<SecureTelemetryStore> store;
    std::unique_ptr<HttpTelemetryTransport> transport;
    std::unique_ptr<AnalyticsService> service;
    bool consent = true;
    int consentChecks = 0;

    // The batches the provider received so far.
    QList<QJsonObject> received() const
    {
        QFile file(provider.value(QStringLiteral("TELEMETRY_FILE")));
        QList<QJsonObject> batches;
        if (!file.open(QIODevice::ReadOnly))
            return batches;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                batches.append(QJsonDocument::fromJson(line).object().value("batch").toObject());
        }
        return batches;
    }
    QString receivedText() const
    {
        QFile file(provider.value(QStringLiteral("TELEMETRY_FILE")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void makeService(int timeoutMs = HttpTelemetryTransport::kTimeoutMs)
    {
        service.reset();
        transport = std::make_unique<HttpTelemetryTransport>(provider.apiBaseUrl().toString() + "/",
                                                             provider.caFile(), timeoutMs);
        AnalyticsService::Context context;
        context.installationIdPrefix = QStringLiteral("vontari-ins");
        context.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        context.platform = QStringLiteral("linux");
        context.appVersion = QStringLiteral("1.0.0+157");
        context.deviceDescription = [] { return QStringLiteral("Linux Desktop"); };
        service =
            std::make_unique<AnalyticsService>(*store, *transport, context, [this]() -> QCoro::Task<bool> {
                ++consentChecks;
                co_return consent;
            });
    }
    void trackMany(int count)
    {
        for (int i = 0; i < count; ++i)
            service->track(QStringLiteral("lifecycle"), QStringLiteral("app_inactive"));
    }
    static QList<TelemetryEvent> events(int count)
    {
        QList<TelemetryEvent> list;
        for (int i = 0; i < count; ++i)
            list.append({QStringLiteral("health"),
                         QStringLiteral("e%1").arg(i),
                         QDateTime::fromSecsSinceEpoch(1'800'000'000 + i, Qt::UTC),
                         {},
                         true,
                         {}});
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(provider.start(1), qPrintable(provider.errorString()));
        store = std::make_unique<SecureTelemetryStore>(secure);
    }

    void init()
    {
        QVERIFY(provider.clearFaults());
        QFile::resize(provider.value(QStringLiteral("TELEMETRY_FILE")), 0);
        secure.values.clear();
        secure.failAllWrites = false;
        consent = true;
        makeService();
    }
    void cleanup() { service.reset(); }

    void twentiethEventUploadsTwenty()
    {
        TestTask::run(service->initialize()); // app_start
        QCOMPARE(service->queue().size(), 1);
        trackMany(18);
        QTest::qWait(0);
        QVERIFY(!service->flushing());
        QCOMPARE(received().size(), 0);
        trackMany(1);
        QTRY_COMPARE(received().size(), 1);
        QTRY_VERIFY(service->queue().isEmpty());
        const QJsonObject batch = received().first();
        QCOMPARE(batch.value("events").toArray().size(), 20);
        QCOMPARE(batch.value("events").toArray().first().toObject().value("name").toString(),
                 QStringLiteral("app_start"));
        QCOMPARE(
            batch.value("installation_id").toString(),
            AnalyticsService::installationIdOf(QStringLiteral("vontari-ins"), QStringLiteral("device-1")));
        QCOMPARE(batch.value("app_version").toString(), QStringLiteral("1.0.0+157"));
        QVERIFY(!receivedText().contains(QStringLiteral("device-1")));
        QTRY_VERIFY(!secure.contains(kQueueKey)); // an empty queue deletes the key
    }

    void persistedQueueIsBoundedAndSentFiftyAtATime()
    {
        TestTask::run(store->writePending(events(530)));
        consent = false; // load without the threshold's upload racing the check below
        TestTask::run(service->initialize());
        QVERIFY(service->queue().isEmpty());
        QVERIFY(!secure.contains(kQueueKey)); // no consent: the kept queue is dropped

        TestTask::run(store->writePending(events(530)));
        consent = true;
        makeService();
        TestTask::run(service->initialize());
        QCOMPARE(service->queue().size(), 500);
        QCOMPARE(service->queue().first().name, QStringLiteral("e1")); // e0 made room for app_start
        QCOMPARE(service->queue().last().name, QStringLiteral("app_start"));
        QTRY_VERIFY(!service->flushing());
        QTRY_COMPARE(received().size(), 1); // the threshold's upload
        QCOMPARE(received().first().value("events").toArray().size(), 50);
        QCOMPARE(service->queue().size(), 450);
        TestTask::run(service->flush());
        QCOMPARE(received().size(), 2);
        QCOMPARE(received().last().value("events").toArray().first().toObject().value("name").toString(),
                 QStringLiteral("e51"));
        QCOMPARE(service->queue().size(), 400);
        QCOMPARE(TestTask::run(store->readPending()).size(), 400);
    }

    void failedUploadsKeepTheBatch_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("late"); // the server stores the batch after the client gave up on it
        QTest::newRow("500") << QJsonObject{{"mode", "status"}, {"status", 500}} << false;
        QTest::newRow("404") << QJsonObject{{"mode", "status"}, {"status", 404}, {"body", "gone"}} << false;
        QTest::newRow("connection closed") << QJsonObject{{"mode", "close"}} << false;
        QTest::newRow("never answers") << QJsonObject{{"mode", "slow"}, {"delay", 4}} << true;
    }
    void failedUploadsKeepTheBatch()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, late);
        fault.insert("path", "/api/telemetry/collect.php");
        fault.insert("times", 0); // also when the network layer tries a closed connection again
        makeService(1500);
        consent = true;
        TestTask::run(service->initialize());
        trackMany(4);
        QVERIFY(provider.addFault(fault));
        TestTask::run(service->flush());
        QCOMPARE(service->queue().size(), 5);
        QCOMPARE(TestTask::run(store->readPending()).size(), 5);
        QVERIFY(provider.clearFaults());
        // The next heartbeat's upload goes through and removes the batch.
        AnalyticsLifecycleObserver observer(*service, 50ms);
        observer.start();
        // (A server that answered late may still have stored the batch it was too slow for.)
        const auto withHeartbeat = [this]() -> QJsonArray {
            for (const QJsonObject &batch : received()) {
                const QJsonArray sent = batch.value("events").toArray();
                if (!sent.isEmpty() && sent.last().toObject().value("name").toString() == "heartbeat")
                    return sent;
            }
            return {};
        };
        QTRY_VERIFY_WITH_TIMEOUT(!withHeartbeat().isEmpty(), 15000);
        const QJsonArray sent = withHeartbeat();
        QVERIFY(sent.size() >= 6); // the five kept and at least one heartbeat
        QCOMPARE(sent.first().toObject().value("name").toString(), QStringLiteral("app_start"));
        if (late) {
            // The late copy lands before the next test starts counting.
            const auto lateCopyArrived = [this] {
                const QList<QJsonObject> batches = received();
                return std::any_of(batches.cbegin(), batches.cend(), [](const QJsonObject &batch) {
                    return batch.value("events").toArray().size() == 5;
                });
            };
            QTRY_VERIFY_WITH_TIMEOUT(lateCopyArrived(), 15000);
        }
    }

    void nothingLeavesWithoutConsent()
    {
        consent = false;
        TestTask::run(service->initialize());
        trackMany(25);
        service->reportError(QStringLiteral("boom"), QString(), true);
        TestTask::run(service->flush());
        QVERIFY(service->queue().isEmpty());
        QVERIFY(!secure.contains(kQueueKey));

        // Allowed, then withdrawn before the upload: what was queued is dropped, not sent.
        consent = true;
        makeService();
        TestTask::run(service->initialize());
        trackMany(5);
        QCOMPARE(service->queue().size(), 6);
        consent = false;
        TestTask::run(service->flush());
        QVERIFY(service->queue().isEmpty());
        QVERIFY(!service->allowed());
        trackMany(30);
        QVERIFY(service->queue().isEmpty());
        QTest::qWait(200);
        QCOMPARE(received().size(), 0);
        QVERIFY(!secure.contains(kQueueKey));
    }

    void errorReportsArriveRedacted()
    {
        TestTask::run(service->initialize());
        const QString message = QStringLiteral("login failed for jane.doe@example.com from 192.168.1.20 "
                                               "(Bearer eyJabc.def.ghi, password=hunter2)");
        const QString stack = QStringLiteral("#0 /home/jdoe/src/x.cpp:12 token=abcdef123456");
        service->reportError(message, stack, false);
        QTRY_COMPARE(received().size(), 1);
        const QJsonArray sent = received().first().value("events").toArray();
        const QJsonObject error = sent.last().toObject();
        QCOMPARE(error.value("type").toString(), QStringLiteral("error"));
        QCOMPARE(error.value("name").toString(), QStringLiteral("application"));
        QCOMPARE(error.value("success").toBool(true), false);
        const QJsonObject attributes = error.value("attributes").toObject();
        QCOMPARE(attributes.value("error").toString(),
                 QStringLiteral("login failed for [email] from [ip] (Bearer [redacted] password=[redacted]"));
        QVERIFY(attributes.value("stack").toString().contains(QStringLiteral("/home/[user]/src")));
        QCOMPARE(attributes.value("fatal").toBool(true), false);
        QCOMPARE(attributes.value("fingerprint").toString(),
                 AnalyticsService::fingerprintOf(attributes.value("error").toString()));
        const QString all = receivedText();
        for (const char *secret : {"jane.doe", "192.168.1.20", "eyJabc", "hunter2", "jdoe", "abcdef123456"})
            QVERIFY2(!all.contains(QLatin1String(secret)), secret);

        QTRY_VERIFY(!service->flushing()); // one upload at a time: the next report goes with the next one
        service->reportError(message, QString(), true);
        QTRY_COMPARE(received().size(), 2);
        const QJsonObject crash = received().last().value("events").toArray().last().toObject();
        QCOMPARE(crash.value("type").toString(), QStringLiteral("crash"));
        QCOMPARE(crash.value("attributes").toObject().value("fingerprint"), attributes.value("fingerprint"));
    }

    void failuresNeverReachTheErrorHandler()
    {
        int reported = 0;
        UncaughtErrors::setReporter([&reported](const QString &, bool) { ++reported; });
        secure.failAllWrites = true;
        QVERIFY(provider.addFault(
            {{"path", "/api/telemetry/collect.php"}, {"mode", "status"}, {"status", 500}, {"times", 0}}));
        TestTask::run(service->initialize());
        service->reportError(QStringLiteral("first"), QString(), true);
        trackMany(25);
        QTRY_VERIFY(!service->flushing());
        bool threw = false;
        try {
            TestTask::run(service->flush());
        } catch (const SecureStoreError &) {
            threw = true; // the awaited save after the failed upload says so to its caller
        }
        QVERIFY(threw);
        QCOMPARE(reported, 0);
        QCOMPARE(service->queue().size(), 27); // kept in memory
        UncaughtErrors::setReporter({});
    }

    void lifecycle()
    {
        TestTask::run(service->initialize());
        AnalyticsLifecycleObserver observer(*service, 1h);
        observer.start();
        QVERIFY(observer.heartbeatActive());
        observer.didChangeAppLifecycleState(AnalyticsLifecycleObserver::State::inactive);
        QTest::qWait(5);
        observer.didChangeAppLifecycleState(AnalyticsLifecycleObserver::State::hidden);
        QVERIFY(!observer.heartbeatActive());
        QTRY_COMPARE(received().size(), 1);
        const QJsonArray sent = received().first().value("events").toArray();
        QStringList names;
        for (const QJsonValue &event : sent)
            names.append(event.toObject().value("name").toString());
        QCOMPARE(names, (QStringList{"app_start", "app_inactive", "app_hidden", "foreground_session"}));
        QVERIFY(sent.last().toObject().value("duration_ms").toInteger() >= 1);
        QTRY_VERIFY(!service->flushing()); // a resume during an upload leaves its event for the next one
        observer.didChangeAppLifecycleState(AnalyticsLifecycleObserver::State::resumed);
        QVERIFY(observer.heartbeatActive());
        QTRY_COMPARE(received().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAnalyticsProvider)
#include "tst_analytics_provider.moc"
