#pragma once

#include "mailbox/seams/signature_hooks.h"

#include <QCoroTask>

#include <memory>

class SignatureSync;

// The signature sync joining the mailbox: configured and pulled for every account when the mailbox starts,
// pulled again on every return to the foreground. Pulls are background work: failures are logged by the
// sync and never shown; a pull already under way is not started a second time. The sync must outlive the
// hooks; a pull may outlive them.
class SignatureSyncHooks : public SignatureHooks {
public:
    explicit SignatureSyncHooks(SignatureSync &sync) : m_sync(sync) {}

    void configureSignatureSync() override;
    void resumed() override;
    bool pulling() const { return *m_pulling; }

private:
    static QCoro::Task<void> _pullAll(SignatureSync &sync, std::shared_ptr<bool> pulling);

    SignatureSync &m_sync;
    std::shared_ptr<bool> m_pulling = std::make_shared<bool>(false);
};
