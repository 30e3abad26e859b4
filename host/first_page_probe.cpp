/*
 * Watches a Qt Quick window for the first swapped frame that shows a filled message list and
 * prints its time once. A beforeSynchronizing handler searches the visible item tree and sets an
 * armed flag; a frameSwapped handler prints when armed and marks the probe done. Both handlers
 * share one ProbeState through a shared_ptr, so the state lives as long as either connection.
 */
#include "first_page_probe.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Depth-first search that stops at invisible items, so a named item under a hidden parent is never
// found; the first match in child order wins.
QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// Runs while the scene graph synchronises (the GUI thread is blocked then, also with the threaded render
// loop), so the state it sees is the state of the frame being prepared.
bool firstPageShown(QQuickWindow &window, int rows)
{
    QQuickItem *list = findVisible(window.contentItem(), QStringLiteral("messageList"));
    // A list without a "count" property reads as 0 and fails, since rows is at least 1; for
    // example, with rows 10 a count of 7 keeps waiting.
    if (!list || list->property("count").toInt() < rows)
        return false;
    return findVisible(list, QStringLiteral("mailRow0")) != nullptr;
}

struct ProbeState {
    int rows = 0;
    // Atomic because both handlers run through direct connections, in whichever thread emits the
    // signal.
    std::atomic<bool> armed{false};
    std::atomic<bool> done{false};
};

} // namespace

void FirstPageProbe::attachIfRequested(QQuickWindow &window)
{
    if (!qEnvironmentVariableIsSet("VONTARI_FIRST_PAGE_PROBE"))
        return;
    auto state = std::make_shared<ProbeState>();
    // A value that does not parse, such as "abc", reads as 0, and 0 or a negative count falls back
    // to 1 row.
    state->rows = std::max(1, qEnvironmentVariableIntValue("VONTARI_FIRST_PAGE_PROBE"));
    QQuickWindow *target = &window;
    QObject::connect(
        target, &QQuickWindow::beforeSynchronizing, target,
        [state, target] {
            if (!state->armed && !state->done && firstPageShown(*target, state->rows))
                state->armed = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        target, &QQuickWindow::frameSwapped, target,
        [state] {
            // The exchange sets done and returns its old value, so only the first armed swap
            // prints.
            if (!state->armed || state->done.exchange(true))
                return;
            const auto since = std::chrono::steady_clock::now().time_since_epoch();
            const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
            std::printf("first-page-frame %lld\n", micros);
            std::fflush(stdout);
        },
        Qt::DirectConnection);
}
