#pragma once

// What the mailbox starts and stops for compose: the signature sync (configured and pulled at start and on
// resume) and the scheduled-send engine (started after IDLE, stopped first on dispose). The compose
// capability joins here as one class implementing it; NoComposeHooks keeps the calls in their places.
class ComposeHooks {
public:
    virtual ~ComposeHooks() = default;

    virtual void configureSignatureSync() = 0;
    virtual void startScheduledSend() = 0;
    virtual void stop() = 0;
};

class NoComposeHooks : public ComposeHooks {
public:
    void configureSignatureSync() override {}
    void startScheduledSend() override {}
    void stop() override {}
};
