// The floor for the start-up benchmark: the least a Qt Quick program must do to show the newest 30 messages
// of the cache. It opens the cache database with bare sqlite3 calls, reads the first page with the store's
// own page query, and shows the rows in a ListView, in the same kind of window as the client (a QQuickView
// of the same size). With VONTARI_FIRST_PAGE_PROBE set it reports its first frame showing the rows exactly
// like the client does. With --webview FILE it also shows that HTML document in a WebEngineView (scripts
// off) and prints "ready" once the document has loaded: the floor for resident memory. --init-webengine
// only initialises Qt WebEngine before the application object, as the client's host does (to see its cost).
// Usage: first_page_floor DATABASE ACCOUNT [--webview FILE] [--init-webengine]
#include "first_page_probe.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QVariantMap>
#include <QtWebEngineQuick>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

constexpr const char *kPageQuery =
    "SELECT account_id, folder_path, uid, message_id, subject, sender_name, sender_email, preview, "
    "received_at, is_seen, is_flagged, has_attachments, body_text, body_html, updated_at, recipients "
    "FROM messages WHERE account_id = ? AND folder_path = ? "
    "ORDER BY COALESCE(received_at, updated_at) DESC, uid DESC LIMIT ? OFFSET ?";
constexpr int kPageSize = 30;

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// The first page as rows for the list; false with a message on stderr when the database cannot be read.
bool readFirstPage(const QString &path, const QString &account, QVariantList *rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, kPageQuery, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot prepare the page query: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    const QByteArray accountId = account.toUtf8();
    sqlite3_bind_text(statement, 1, accountId.constData(), int(accountId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, "INBOX", -1, SQLITE_STATIC);
    sqlite3_bind_int64(statement, 3, kPageSize);
    sqlite3_bind_int64(statement, 4, 0);
    const QLocale locale;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QString sender = columnText(statement, 5);
        const QDateTime received = QDateTime::fromString(columnText(statement, 8), Qt::ISODateWithMs);
        QVariantMap row;
        row.insert(QStringLiteral("sender"), sender.isEmpty() ? columnText(statement, 6) : sender);
        row.insert(QStringLiteral("subject"), columnText(statement, 4));
        row.insert(QStringLiteral("preview"), columnText(statement, 7));
        row.insert(QStringLiteral("date"), locale.toString(received.date(), QLocale::ShortFormat));
        row.insert(QStringLiteral("seen"), sqlite3_column_int(statement, 9) != 0);
        rows->append(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return true;
}

QByteArray pageQml(bool webView)
{
    QByteArray qml = "import QtQuick\n";
    if (webView)
        qml += "import QtWebEngine\n";
    qml += "Rectangle {\n"
           "  id: page\n"
           "  property var rows: []\n"
           "  property string html: \"\"\n"
           "  signal documentLoaded()\n"
           "  color: \"white\"\n"
           "  ListView {\n"
           "    objectName: \"messageList\"\n"
           "    width: page.html.length > 0 ? 420 : page.width\n"
           "    height: page.height\n"
           "    clip: true\n"
           "    model: page.rows\n"
           "    delegate: Rectangle {\n"
           "      objectName: \"mailRow\" + index\n"
           "      width: ListView.view.width\n"
           "      height: 76\n"
           "      color: index % 2 ? \"#f5f6f8\" : \"white\"\n"
           "      Column {\n"
           "        x: 16; y: 10; width: parent.width - 120; spacing: 3\n"
           "        Text { width: parent.width; elide: Text.ElideRight; text: modelData.sender;"
           " font.bold: !modelData.seen }\n"
           "        Text { width: parent.width; elide: Text.ElideRight; text: modelData.subject }\n"
           "        Text { width: parent.width; elide: Text.ElideRight; text: modelData.preview;"
           " color: \"#6b7280\" }\n"
           "      }\n"
           "      Text { anchors.right: parent.right; anchors.rightMargin: 16; y: 10; text: modelData.date;"
           " color: \"#6b7280\" }\n"
           "    }\n"
           "  }\n";
    if (webView)
        qml += "  WebEngineView {\n"
               "    x: 420; width: page.width - 420; height: page.height\n"
               "    settings.javascriptEnabled: false\n"
               "    Component.onCompleted: loadHtml(page.html, \"about:blank\")\n"
               "    onLoadingChanged: function(info) {\n"
               "      if (info.status === WebEngineView.LoadSucceededStatus) page.documentLoaded()\n"
               "    }\n"
               "  }\n";
    qml += "}\n";
    return qml;
}

} // namespace

int main(int argc, char **argv)
{
    QString htmlFile;
    bool initWebEngine = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--webview" && i + 1 < argc)
            htmlFile = QString::fromLocal8Bit(argv[i + 1]);
        if (QByteArray(argv[i]) == "--init-webengine")
            initWebEngine = true;
    }
    const bool webView = !htmlFile.isEmpty();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (webView || initWebEngine)
        QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: first_page_floor DATABASE ACCOUNT [--webview FILE] [--init-webengine]\n");
        return 2;
    }

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setGeometry(10, 10, 1280, 720);
    FirstPageProbe::attachIfRequested(view);
    view.showMaximized();

    QVariantList rows;
    if (!readFirstPage(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &rows))
        return 1;
    QString html;
    if (webView) {
        QFile file(htmlFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(htmlFile));
            return 1;
        }
        html = QString::fromUtf8(file.readAll());
    }

    QQmlComponent component(view.engine());
    component.setData(pageQml(webView), QUrl(QStringLiteral("qrc:/floor/Page.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("rows"), rows}, {QStringLiteral("html"), html}}));
    auto *page = qobject_cast<QQuickItem *>(object.get());
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    page->setParentItem(view.contentItem());
    page->setSize(view.size());
    QObject::connect(&view, &QQuickWindow::widthChanged, page, [&] { page->setSize(view.size()); });
    QObject::connect(&view, &QQuickWindow::heightChanged, page, [&] { page->setSize(view.size()); });
    // The page's documentLoaded() starts a zero timer whose timeout reports it (a QML signal needs a slot).
    QTimer loaded;
    loaded.setSingleShot(true);
    loaded.setInterval(0);
    QObject::connect(page, SIGNAL(documentLoaded()), &loaded, SLOT(start()));
    QObject::connect(&loaded, &QTimer::timeout, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QGuiApplication::exec();
}
