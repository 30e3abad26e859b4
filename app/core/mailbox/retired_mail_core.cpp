#include "core/mailbox/retired_mail_core.h"

#include "core/mail_core/repository/mail_core.h"
#include "services/native_mail_engine.h"

#include <QCoreApplication>
#include <QObject>

namespace RetiredMailCore {

void keepUntilExit(std::unique_ptr<MailCore> core, std::unique_ptr<NativeMailEngine> engine)
{
    if (!core && !engine)
        return;
    struct Kept {
        std::unique_ptr<MailCore> core;
        std::unique_ptr<NativeMailEngine> engine;
    };
    auto *kept = new Kept{std::move(core), std::move(engine)};
    // Without an application object nothing can resume into them any more; they end with the process.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [kept] { delete kept; });
}

} // namespace RetiredMailCore
