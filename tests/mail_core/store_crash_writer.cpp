// Helper for the crash test: writes batches of messages through the store forever, printing
// "committed <batch>" after each batch's save returned. Usage: store_crash_writer <data dir> <first batch>
// <rows per batch>. Batch b holds UIDs b*rows .. b*rows+rows-1 in folder "Crash", subject "batch <b>".

#include "mail/store/sqlite/sqlite_mail_local_store.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

namespace {
QCoro::Task<void> writeForever(SqliteMailLocalStore &store, qint64 batch, int rows)
{
    co_await store.initialize();
    const QString body = QString(1500, QLatin1Char('b'));
    for (;; ++batch) {
        QList<CachedMailMessage> messages;
        for (int i = 0; i < rows; ++i) {
            CachedMailMessage m;
            m.accountId = QStringLiteral("crash@example.org");
            m.folderPath = QStringLiteral("Crash");
            m.uid = batch * rows + i;
            m.subject = QStringLiteral("batch %1").arg(batch);
            m.bodyText = body;
            m.updatedAt = QDateTime::currentDateTime();
            messages.append(m);
        }
        co_await store.saveMessages(messages);
        std::printf("committed %lld\n", static_cast<long long>(batch));
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: store_crash_writer <data dir> <first batch> <rows per batch>\n");
        return 2;
    }
    SqliteMailLocalStore store(QString::fromLocal8Bit(argv[1]));
    auto task = writeForever(store, QByteArray(argv[2]).toLongLong(), QByteArray(argv[3]).toInt());
    return app.exec();
}
