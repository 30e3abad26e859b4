// A shown message body goes quiet: once its text is laid out, the reader's bodies (the plain-text body, the
// native renderer and the plain-text bodies the reader keeps hidden for its plain-text mode) report no
// further text, document or layout change while nothing happens, for ordinary mail and for bodies that are
// costly to lay out (5 MB of text, 10,000 empty lines, a 10,000-character link); a hidden body gets its line
// height when it is shown, and goes quiet again. The event loop is turned by frames the test asks the window
// for: each delivers what was posted before (Qt.callLater among it), then polishes and renders.
#include "features/reading/body/mail_html_reader_model.h"
#include "support/test_env.h"

#include <QAbstractTextDocumentLayout>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kFrameTimeoutMs = 120000;
constexpr int kLayoutTimeoutMs = 60000;
constexpr int kSettleTurns = 10;
constexpr int kQuietTurns = 5;

const QString kNormalText = QStringLiteral("Hi Ana,\n\nThe report is attached. The figures are on "
                                           "https://example.com/report and the notes below.\n\n"
                                           "- first point\n- second point\n\nThanks,\nBen");
const QString kNormalHtml = QStringLiteral("<p>Hi Ana,</p><p>The report is attached. The figures are on "
                                           "<a href=\"https://example.com/report\">the site</a>.</p>"
                                           "<ul><li>first point</li><li>second point</li></ul><p>Thanks,<br>"
                                           "Ben</p>");

// 5 MiB of text in lines of 80 characters.
QString fiveMegabytes()
{
    const QString line = QString(79, QLatin1Char('x')) + QLatin1Char('\n');
    return line.repeated(5 * 1024 * 1024 / line.size());
}

QString longAddress()
{
    const QString start = QStringLiteral("https://example.com/track?u=");
    return start + QString(10000 - start.size(), QLatin1Char('a'));
}

// Counts the changes of a set of objects, each signal on its own, for a readable failure.
class ChangeCounter {
public:
    // The object's signal of that name (TextEdit's textChanged() or Text's textChanged(QString)).
    void addByName(QObject *object, const char *signal, const QString &name)
    {
        const QMetaObject *meta = object->metaObject();
        QMetaMethod method;
        for (int i = 0; i < meta->methodCount() && !method.isValid(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal && meta->method(i).name() == signal)
                method = meta->method(i);
        }
        m_spies.push_back({std::make_unique<QSignalSpy>(object, method), name});
    }
    template <typename Object, typename Signal>
    void add(const Object *object, Signal signal, const QString &name)
    {
        m_spies.push_back({std::make_unique<QSignalSpy>(object, signal), name});
    }
    bool valid() const
    {
        return std::all_of(m_spies.begin(), m_spies.end(), [](const Watched &w) { return w.spy->isValid(); });
    }
    qsizetype total() const
    {
        qsizetype sum = 0;
        for (const Watched &watched : m_spies)
            sum += watched.spy->count();
        return sum;
    }
    QByteArray report() const
    {
        QStringList parts;
        for (const Watched &watched : m_spies) {
            if (watched.spy->count() > 0)
                parts << QStringLiteral("%1 ×%2").arg(watched.name).arg(watched.spy->count());
        }
        return parts.join(QStringLiteral(", ")).toUtf8();
    }

private:
    struct Watched {
        std::unique_ptr<QSignalSpy> spy;
        QString name;
    };
    std::vector<Watched> m_spies;
};

void findBodies(QQuickItem *item, QList<QQuickItem *> &out)
{
    const QString name = item->objectName();
    if (name == QLatin1String("readerPlainTextBody") || name == QLatin1String("readerNativeBody"))
        out << item;
    for (QQuickItem *child : item->childItems())
        findBodies(child, out);
}

QTextDocument *documentOf(QQuickItem *plainBody)
{
    auto *document = plainBody->property("textDocument").value<QQuickTextDocument *>();
    return document ? document->textDocument() : nullptr;
}

bool hasLineHeight(const QTextDocument &document, qreal percent)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() != QTextBlockFormat::ProportionalHeight || format.lineHeight() != percent)
            return false;
    }
    return true;
}

} // namespace

class TestReaderIdle : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> harness;

    QQuickItem *mount(const QVariantMap &properties)
    {
        QQmlComponent component(
            &engine,
            QUrl::fromLocalFile(TestEnv::sourceDir() + QStringLiteral("/tests/reader/BodyHarness.qml")));
        if (component.isError()) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        harness.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!harness) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        harness->setParentItem(window.contentItem());
        return harness.get();
    }

    // One turn of the event loop, ended by a frame the window was asked for.
    bool frameTurn()
    {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.update();
        return swapped.wait(kFrameTimeoutMs);
    }

    // Turns until one passes without a change (the first layout, and the line height applied after it),
    // then a few more in which nothing changes at all.
    void expectQuiet(const ChangeCounter &changes)
    {
        int turns = 0;
        for (qsizetype before = -1; before != changes.total(); ++turns) {
            QVERIFY2(turns < kSettleTurns, "still changing: " + changes.report());
            before = changes.total();
            QVERIFY(frameTurn());
        }
        const qsizetype settled = changes.total();
        for (int i = 0; i < kQuietTurns; ++i)
            QVERIFY(frameTurn());
        QVERIFY2(changes.total() == settled, "changed again: " + changes.report());
    }

    // The plain-text bodies on screen hold the whole text with every line at their line height (the reader's
    // hidden ones get theirs only in plain-text mode).
    static void expectPlainBodies(const QList<QQuickItem *> &bodies, const QString &plainText)
    {
        for (QQuickItem *body : bodies) {
            QTextDocument *document = documentOf(body);
            if (!document || !body->isVisible())
                continue;
            QCOMPARE(body->property("length").toInt(), plainText.size());
            QVERIFY(hasLineHeight(*document, body->property("lineHeight").toReal() * 100));
        }
    }

private slots:
    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(820, 620);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void cleanup() { harness.reset(); }

    void aShownBodyGoesQuiet_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plainText");
        const QString big = fiveMegabytes();
        const QString empty =
            QStringLiteral("Top") + QString(10000, QLatin1Char('\n')) + QStringLiteral("End");
        const QString address = longAddress();

        QTest::newRow("plain: normal text") << QString() << kNormalText;
        QTest::newRow("plain: 5 MB") << QString() << big;
        QTest::newRow("plain: 10,000 empty lines") << QString() << empty;
        QTest::newRow("plain: long link") << QString() << QStringLiteral("Open %1 to confirm.").arg(address);

        QTest::newRow("html: normal text") << kNormalHtml << kNormalText;
        // Past the native renderer's size limit: the large-message card, with the text for plain-text mode.
        QTest::newRow("html: 5 MB") << (QStringLiteral("<pre>") + big + QStringLiteral("</pre>")) << big;
        QTest::newRow("html: 10,000 empty lines")
            << (QStringLiteral("<p>Top</p>") + QStringLiteral("<br>").repeated(10000) +
                QStringLiteral("<p>End</p>"))
            << empty;
        QTest::newRow("html: long link")
            << QStringLiteral("<p>Open <a href=\"%1\">%1</a> to confirm.</p>").arg(address)
            << QStringLiteral("Open %1 to confirm.").arg(address);
    }
    void aShownBodyGoesQuiet()
    {
        QFETCH(QString, html);
        QFETCH(QString, plainText);
        QQuickItem *root = mount({{QStringLiteral("html"), html}, {QStringLiteral("plainText"), plainText}});
        QVERIFY(root);
        auto *model = root->findChild<MailHtmlReaderModel *>(QStringLiteral("mailHtmlReaderModel"));
        QVERIFY(model);
        // The native renderer's HTML is made on a worker thread.
        QTRY_VERIFY_WITH_TIMEOUT(!model->processing() && (html.isEmpty() || model->showsLargeCard() ||
                                                          !model->nativeHtml().isEmpty()),
                                 kLayoutTimeoutMs);

        QList<QQuickItem *> bodies;
        findBodies(root, bodies);
        QVERIFY(!bodies.isEmpty());
        ChangeCounter changes;
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            QQuickItem *body = bodies[i];
            const QString name = QStringLiteral("%1 %2%3")
                                     .arg(body->objectName())
                                     .arg(i)
                                     .arg(body->isVisible() ? QString() : QStringLiteral(" (hidden)"));
            changes.addByName(body, "textChanged", name + QStringLiteral(" textChanged"));
            changes.addByName(body, "contentSizeChanged", name + QStringLiteral(" contentSizeChanged"));
            changes.addByName(body, "implicitHeightChanged", name + QStringLiteral(" implicitHeightChanged"));
            if (QTextDocument *document = documentOf(body)) {
                changes.add(document, &QTextDocument::contentsChanged,
                            name + QStringLiteral(" contentsChanged"));
                changes.add(document->documentLayout(), &QAbstractTextDocumentLayout::update,
                            name + QStringLiteral(" layout update"));
            }
        }
        QVERIFY(changes.valid());

        expectQuiet(changes);
        if (QTest::currentTestFailed())
            return;
        expectPlainBodies(bodies, plainText);
        if (html.isEmpty() || QTest::currentTestFailed())
            return;

        // The reader's plain-text mode shows one of its hidden bodies: it gets its line height then, once.
        model->setPlainTextMode(true);
        expectQuiet(changes);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(std::any_of(bodies.begin(), bodies.end(),
                            [](QQuickItem *body) { return body->isVisible() && documentOf(body); }));
        expectPlainBodies(bodies, plainText);
    }
};

QTEST_MAIN(TestReaderIdle)
#include "tst_reader_idle.moc"
