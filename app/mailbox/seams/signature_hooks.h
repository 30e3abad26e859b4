#pragma once

// What the mailbox starts for signatures: the signature sync is configured and every account's signature
// pulled when the screen starts, and pulled again each time the application returns to the foreground.
// SignatureSyncHooks joins here; NoSignatureHooks keeps the calls in their places.
class SignatureHooks {
public:
    virtual ~SignatureHooks() = default;

    virtual void configureSignatureSync() = 0;
    virtual void resumed() = 0;
};

class NoSignatureHooks : public SignatureHooks {
public:
    void configureSignatureSync() override {}
    void resumed() override {}
};
