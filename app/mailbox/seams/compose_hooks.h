#pragma once

// What the mailbox starts and stops for compose: the scheduled-send engine (started after IDLE, stopped first
// on dispose). The compose capability joins here as one class implementing it; NoComposeHooks keeps the
// calls in their places. Signatures join through SignatureHooks.
class ComposeHooks {
public:
    virtual ~ComposeHooks() = default;

    virtual void startScheduledSend() = 0;
    virtual void stop() = 0;
};

class NoComposeHooks : public ComposeHooks {
public:
    void startScheduledSend() override {}
    void stop() override {}
};
