// Every QML file of the module compiles, and every screen, popup and dialog in it can be built and opened on
// this machine. What Qt loads only when a dialog opens (the file dialog's own QML, the PDF viewer's) is
// loaded here too, so a QML module missing from the machine fails this test instead of a user's Save.
#include "app.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/account/account_engine.h"
#include "foundation/api_client.h"
#include "foundation/app_config.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "support/memory_secure_store.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtWebEngineQuick>

#include <memory>

namespace {

// Messages that mean a piece of the program cannot be loaded here, whatever object printed them.
const QRegularExpression loadFailure(
    QStringLiteral("is not installed|is not a type|failed to load|Failed to load|could not load|Cannot load|"
                   "not found|unavailable|Component is not ready|Type .* unavailable|is not a module"));

QStringList *capturedMessages = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (capturedMessages && type != QtDebugMsg && type != QtInfoMsg)
        capturedMessages->append(message);
    previousHandler(type, context, message);
}

QStringList moduleQmlFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/Vontari"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// "required property <Type> <name>" lines of a QML file: the values a test must hand in to build it.
QList<std::pair<QString, QString>> requiredProperties(const QString &file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression required(QStringLiteral(R"(^\s*required property ([\w.]+) (\w+))"),
                                             QRegularExpression::MultilineOption);
    QList<std::pair<QString, QString>> found;
    auto matches = required.globalMatch(QString::fromUtf8(source.readAll()));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        found.append({match.captured(1), match.captured(2)});
    }
    return found;
}

bool isPopupOrDialog(const QObject *object)
{
    return object->inherits("QQuickPopup") || object->inherits("QQuickAbstractDialog");
}

} // namespace

class EveryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(data.isValid());
        AppConfig config;
        config.apiBaseUrl = QStringLiteral("https://127.0.0.1:9"); // never reached: no account, no sign-in
        config.appKey = QString(64, QLatin1Char('0'));
        config.installationIdPrefix = QStringLiteral("vontari-ins");
        config.dataDir = data.path();
        api = std::make_unique<ApiClient>(config, store, secure);
        accounts = std::make_unique<AccountEngine>(store);
        app = std::make_unique<VontariMailApp>(store, *api, *accounts, QStringLiteral("en"));
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        previousHandler = qInstallMessageHandler(captureMessage);
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void everyFile_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = moduleQmlFiles();
        QVERIFY2(files.size() > 40, "the module's QML files are not in its resources");
        for (const QString &file : files)
            QTest::newRow(qPrintable(file.mid(QStringLiteral(":/Vontari/").size()))) << file;
    }

    // Compiling resolves every import and every type the file uses, Qt's own composite types included.
    // Building it and opening each popup and dialog in it loads what Qt builds only on opening.
    void everyFile()
    {
        QFETCH(QString, file);
        QStringList messages;
        capturedMessages = &messages;
        const auto stopCapturing = qScopeGuard([] { capturedMessages = nullptr; });

        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));

        QVariantMap initial;
        std::vector<std::unique_ptr<QObject>> inputs;
        for (const auto &[type, name] : requiredProperties(file))
            initial.insert(name, valueFor(type, inputs));

        // Built inside the window, as the screens are: dialogs look for their window as they complete.
        std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
        QVERIFY2(object, qPrintable(component.errorString()));
        // The file's delegates declare required properties of their own: only the root's are handed in.
        for (auto it = initial.begin(); it != initial.end();) {
            if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) < 0)
                it = initial.erase(it);
            else
                ++it;
        }
        component.setInitialProperties(object.get(), initial);
        if (auto *item = qobject_cast<QQuickItem *>(object.get())) {
            item->setParentItem(window.contentItem());
            item->setSize(window.size());
        } else if (object->inherits("QQuickPopup")) {
            object->setProperty("parent", QVariant::fromValue(window.contentItem()));
        }
        component.completeCreate();
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        if (object->inherits("QQuickWindow"))
            QSKIP("a window of its own is shown by the root screen's test");

        QList<QObject *> openable = object->findChildren<QObject *>();
        openable.prepend(object.get());
        openable.erase(std::remove_if(openable.begin(), openable.end(),
                                      [](QObject *candidate) { return !isPopupOrDialog(candidate); }),
                       openable.end());
        for (QObject *popup : std::as_const(openable)) {
            // A modal popup takes the keyboard, or Escape and Tab go to the screen behind it.
            if (popup->inherits("QQuickPopup") && popup->property("modal").toBool())
                QVERIFY2(popup->property("focus").toBool(), qPrintable(popup->objectName()));
            QVERIFY(QMetaObject::invokeMethod(popup, "open"));
            QTRY_VERIFY2(popup->property("visible").toBool(), popup->metaObject()->className());
            QVERIFY(QMetaObject::invokeMethod(popup, "close"));
        }
        QTest::qWait(0); // let deferred deletions and late loads report

        const QStringList failures = messages.filter(loadFailure);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

private:
    // A value for a required property: the application's root object, a new instance of one of the module's
    // types, or the empty value of a basic type.
    QVariant valueFor(const QString &type, std::vector<std::unique_ptr<QObject>> &inputs)
    {
        if (type == QLatin1String("VontariMailApp"))
            return QVariant::fromValue(app.get());
        if (type == QLatin1String("string") || type == QLatin1String("url"))
            return QString();
        if (type == QLatin1String("int") || type == QLatin1String("real"))
            return 0;
        if (type == QLatin1String("bool"))
            return false;
        if (type == QLatin1String("var"))
            return QVariantMap();
        QQmlComponent maker(&engine);
        maker.setData(QStringLiteral("import Vontari\n%1 {}\n").arg(type).toUtf8(), QUrl());
        // View models that work for the application get it before they complete.
        QObject *made = maker.beginCreate(engine.rootContext());
        if (!made) {
            qWarning().noquote() << "cannot build a" << type << ":" << maker.errorString();
            return {};
        }
        if (made->metaObject()->indexOfProperty("app") >= 0)
            made->setProperty("app", QVariant::fromValue(app.get()));
        maker.completeCreate();
        inputs.emplace_back(made);
        return QVariant::fromValue(made);
    }

    QTemporaryDir data;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return data.path(); }};
    SessionStore store{secure, mirror};
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<AccountEngine> accounts;
    std::unique_ptr<VontariMailApp> app;
    QQmlEngine engine;
    QQuickWindow window;
};

int main(int argc, char **argv)
{
    // The message reader's web view is one of the screens: Qt WebEngine is set up before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    EveryScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_every_screen.moc"
