#include "mailbox/retired_mail_core.h"

#include "mail/repository/mail_core.h"
#include "mail/protocol/services/native_mail_engine.h"

#include <QCoreApplication>
#include <QObject>

#include <vector>

namespace {

struct Kept {
    std::unique_ptr<MailCore> core;
    std::unique_ptr<NativeMailEngine> engine;
};

std::vector<std::unique_ptr<Kept>> &keptCores()
{
    static std::vector<std::unique_ptr<Kept>> kept;
    return kept;
}

void releaseKeptCores()
{
    // Moved out first: a destructor that retires another core must not append to the list being cleared.
    std::vector<std::unique_ptr<Kept>> released = std::move(keptCores());
    keptCores().clear();
}

} // namespace

namespace RetiredMailCore {

void keepUntilExit(std::unique_ptr<MailCore> core, std::unique_ptr<NativeMailEngine> engine)
{
    if (!core && !engine)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // Without an application object nothing can resume into them any more; they end with the process.
        static_cast<void>(core.release());
        static_cast<void>(engine.release());
        return;
    }
    if (keptCores().empty()) {
        // Released when the event loop ends, or at the latest while the application object goes (a
        // program that never ran the event loop, such as a test, gets no aboutToQuit).
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, releaseKeptCores,
                         Qt::SingleShotConnection);
        qAddPostRoutine(releaseKeptCores);
    }
    keptCores().push_back(std::make_unique<Kept>(Kept{std::move(core), std::move(engine)}));
}

} // namespace RetiredMailCore
