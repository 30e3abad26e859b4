// Drives the client for the memory and idle benchmarks: loads the application module into a window exactly
// as the host program does, waits for the mailbox screen's first page, then opens COUNT rows from FIRST on
// (default 0) one after another in the reading pane, each until it is on screen, and prints "ready". On
// screen means: an HTML message's document loaded in the web view, or, where the pane shows no web view (a
// message without HTML, or VONTARI_HEADLESS set), its body in the pane: the native renderer's HTML (or the
// large-message card), or the plain text. The benchmark reads this process (and its web engine processes)
// from outside, then ends it. START_BENCH_SCREENSHOT=FILE saves the window two seconds after "ready".
// Usage: client_memory_driver MODULE COUNT [FIRST]
#include "bench_wait.h"
#include "module_loader.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtWebEngineQuick>

#include <cstdio>

namespace {

constexpr int kPageTimeoutMs = 120000;
constexpr int kOpenTimeoutMs = 60000;

QQuickItem *findItem(QQuickItem *item, const QString &name, bool visibleOnly)
{
    if (!item || (visibleOnly && !item->isVisible()))
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

QObject *viewModel(QQuickView &view)
{
    QQuickItem *page = findItem(view.contentItem(), QStringLiteral("mailHomePage"), true);
    return page ? page->property("vm").value<QObject *>() : nullptr;
}

// The message view around the reading pane's web view (it counts the documents it has loaded).
QQuickItem *htmlView(QQuickView &view)
{
    QQuickItem *web = findItem(view.contentItem(), QStringLiteral("mailHtmlWebView"), false);
    return web ? web->parentItem() : nullptr;
}

// Without the web view: the open message's body shown in the pane's column.
bool bodyShown(QQuickView &view, QObject *pane)
{
    QQuickItem *root = view.contentItem();
    if (!pane->property("hasHtml").toBool()) {
        QQuickItem *plain = findItem(root, QStringLiteral("readingPlainBody"), true);
        return plain && plain->property("length").toInt() == pane->property("plainText").toString().size();
    }
    QQuickItem *reader = findItem(root, QStringLiteral("readingReader"), true);
    auto *model = reader ? reader->property("model").value<QObject *>() : nullptr;
    if (!model || model->property("messageKey") != pane->property("messageKey") ||
        model->property("processing").toBool())
        return false;
    QQuickItem *body = findItem(reader, QStringLiteral("readerNativeBody"), true);
    return findItem(reader, QStringLiteral("readerLargeCard"), true) ||
           (body && !body->property("text").toString().isEmpty());
}

int fail(const char *what, int index = -1)
{
    std::fprintf(stderr, "client_memory_driver: %s %d\n", what, index);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList arguments;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QApplication application(argc, argv);
    if (argc < 3)
        return fail("usage: client_memory_driver MODULE COUNT [FIRST]");
    const QString module = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    const int first = argc > 3 ? QByteArray(argv[3]).toInt() : 0;
    // The reading pane's rule for the web view (MailHtmlSupport::isSupported).
    const bool webView = qEnvironmentVariableIsEmpty("VONTARI_HEADLESS");

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setGeometry(10, 10, 1280, 720);
    const AppEntryContext context{arguments, view.engine(), &view, nullptr};
    QString failure;
    if (!ModuleLoader::start(module, context, &failure)) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    view.showMaximized();

    const bool pageShown = waitUntil(
        [&] {
            QObject *vm = viewModel(view);
            if (!vm || vm->property("loading").toBool())
                return false;
            auto *rows = vm->property("rows").value<QObject *>();
            return rows && rows->property("count").toInt() >= first + count;
        },
        kPageTimeoutMs);
    if (!pageShown)
        return fail("the first page did not show");

    for (int index = first; index < first + count; ++index) {
        QObject *vm = viewModel(view);
        QPointer<QQuickItem> before = htmlView(view);
        const int loadsBefore = before ? before->property("loadCount").toInt() : 0;
        QMetaObject::invokeMethod(vm, "tapRow", Q_ARG(int, index));
        const bool shown = waitUntil(
            [&] {
                auto *pane = vm->property("readingPane").value<QObject *>();
                if (!pane || pane->property("opening").toBool() || pane->property("bodyLoading").toBool())
                    return false;
                if (!webView || !pane->property("hasHtml").toBool())
                    return bodyShown(view, pane);
                QQuickItem *now = htmlView(view);
                if (!now)
                    return false;
                const int loads = now->property("loadCount").toInt();
                return (before && now == before.data()) ? loads > loadsBefore : loads > 0;
            },
            kOpenTimeoutMs);
        if (!shown)
            return fail("this message did not show:", index);
    }
    std::printf("ready %d\n", count);
    std::fflush(stdout);
    // For a person checking what was measured: the window two seconds later (after the benchmark has read
    // the memory), once the web engine has painted the last message.
    if (const QString shot = qEnvironmentVariable("START_BENCH_SCREENSHOT"); !shot.isEmpty())
        QTimer::singleShot(2000, &view, [&view, shot] { view.grabWindow().save(shot); });
    return QApplication::exec();
}
