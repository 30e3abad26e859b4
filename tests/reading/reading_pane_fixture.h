/*
 * Puts one ReadingPane.qml item into a window, backed by a ReadingPaneModel whose attachment
 * service only records what it would open. The constructor first sets the C++ text language. It
 * then loads the component from resources, passing the model and the mobile flag as initial
 * properties, and places the result in the window's content item. The helpers find items by
 * objectName, read their text and visibility, click an item's centre and save a grab of the
 * window. Member order matters: the service is built before the model that points at it, and the
 * window, which owns the item, is destroyed before the engine and the model.
 */
#pragma once

// One ReadingPane.qml in its own offscreen window over a ReadingPaneModel whose attachment service writes
// into temporary folders and records what it would open.
#include "features/reading/reading_pane_model.h"
#include "foundation/localization.h"
#include "recording_attachment_service.h"
#include "support/test_env.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace ReadingPaneFixture {

// Inline, so every test file that includes this header shares one definition.
inline const QString kAccount = QStringLiteral("me@vontari.test");

// One reading pane in its own window.
struct Pane {
    RecordingAttachmentService attachments;
    ReadingPaneModel model;
    QQmlEngine engine;
    QQuickWindow window;
    // Stays null if the component fails to load or is not a QQuickItem; the constructor then
    // returns before showing the window.
    QQuickItem *root = nullptr;

    void setLanguage(bool albanian)
    {
        // Sets the language flag on the QML side through an expression evaluated in root's
        // context, so root must be non-null.
        QQmlExpression expression(qmlContext(root), root,
                                  albanian ? QStringLiteral("AppTranslation.albanian = true")
                                           : QStringLiteral("AppTranslation.albanian = false"));
        expression.evaluate();
    }

    Pane(QSize size, bool mobile, bool albanian)
    {
        // The destructor sets English again, so the next test starts from English whatever this
        // pane chose.
        AppText::use(albanian ? QStringLiteral("sq") : QStringLiteral("en"));
        engine.addImportPath(QStringLiteral("qrc:/"));
        model.setAttachmentService(&attachments.service);
        window.resize(size);
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vontari/features/reading/ReadingPane.qml")));
        // A load error is only logged; creation then yields null and root stays null.
        if (!component.isReady())
            qWarning() << component.errorString();
        // Initial properties are set before the component completes, so bindings see the model and
        // the mobile flag from the start.
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(&model)}, {QStringLiteral("mobile"), mobile}});
        root = qobject_cast<QQuickItem *>(object);
        if (!root)
            return;
        setLanguage(albanian);
        // The QObject parent makes the window delete the item; the visual parent puts it into the
        // scene so it renders and takes input.
        root->setParent(&window);
        root->setParentItem(window.contentItem());
        root->setSize(size);
        window.show();
    }
    ~Pane() { AppText::use(QStringLiteral("en")); }

    QQuickItem *find(const QString &name) const { return findVisual(window.contentItem(), name); }
    // Depth-first search of the visual tree that returns the first item whose objectName matches.
    static QQuickItem *findVisual(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findVisual(child, name))
                return found;
        }
        return nullptr;
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = find(name);
        // A named placeholder makes a failed comparison show which item was missing, not an empty
        // string.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    bool shown(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // Searches QObject children rather than the visual tree, for objects that findVisual does not
    // reach.
    QObject *popup(const QString &name) const { return root->findChild<QObject *>(name); }
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        // On failure these macros record it and return from click only, and QTRY_VERIFY first
        // waits for the item to become visible.
        QVERIFY2(item, qPrintable(name));
        QTRY_VERIFY(item->isVisible());
        // Scene and window coordinates match in a QQuickWindow; for example, a 200×40 item at
        // scene position (10,100) is clicked at (110,120).
        const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, center.toPoint());
    }
    void shoot(const QString &name)
    {
        // The window is grabbed only after it has been exposed, and the image goes to the
        // screenshot folder as name plus ".png".
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(TestEnv::screenshotDir() + QStringLiteral("/") + name + QStringLiteral(".png")));
    }
};

} // namespace ReadingPaneFixture
