#pragma once

#include "foundation/localization.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTest>
#include <QUrl>

// One page of the application's QML module in a window of its own, its view model handed in as the page's
// `model`, in the language asked for; with the ways a screen test finds, reads, clicks and photographs
// its items. For tests that link the application module. Declare it after the view model it shows, so
// that the page goes first.
class PageHost {
public:
    // Screenshots are named `shotPrefix` + "-" + name.
    explicit PageHost(const QString &shotPrefix) : m_shotPrefix(shotPrefix) {}

    // Builds the page at `page`, its path in the module (e.g. "features/search/SearchPage.qml"), with
    // `model`, in a window of `size`, and shows it. False when the page could not be built.
    bool show(const QString &page, QObject *model, QSize size, bool albanian)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(size);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vontari/") + page));
        if (!component.isReady())
            qWarning() << component.errorString();
        root = qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}}));
        if (!root)
            return false;
        QQmlExpression(qmlContext(root), root,
                       albanian ? QStringLiteral("AppTranslation.albanian = true")
                                : QStringLiteral("AppTranslation.albanian = false"))
            .evaluate();
        root->setParent(&window);
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        return true;
    }

    // The first visible item of that name, in the whole window or below `below`.
    QQuickItem *find(const QString &name, QQuickItem *below = nullptr) const
    {
        return findVisual(below ? below : window.contentItem(), name);
    }
    static QQuickItem *findVisual(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findVisual(child, name))
                return found;
        }
        return nullptr;
    }
    bool shown(const QString &name) const { return find(name) != nullptr; }
    QString text(const QString &name, QQuickItem *below = nullptr) const
    {
        QQuickItem *item = find(name, below);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    // Clicks the middle of the item.
    bool click(QQuickItem *item)
    {
        if (!item)
            return false;
        const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, center.toPoint());
        return true;
    }
    // Waits up to five seconds for the item to show, then clicks it.
    bool click(const QString &name)
    {
        // Rows of a list that was rebuilt go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!QTest::qWaitFor([&] { return shown(name); }, 5000))
            return false;
        return click(find(name));
    }

    void shoot(const QString &name)
    {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(TestEnv::screenshotDir() + QLatin1Char('/') + m_shotPrefix + QLatin1Char('-') +
                           name + QStringLiteral(".png")));
    }

    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;

private:
    QString m_shotPrefix;
};
