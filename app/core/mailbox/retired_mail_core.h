#pragma once

#include <memory>

class MailCore;
class NativeMailEngine;

// Keeps the mail core of a removed mailbox screen (and the engine it reads through) alive until the
// application quits: repository work still in flight resumes into them, and the database stays open
// until the process ends.
namespace RetiredMailCore {
void keepUntilExit(std::unique_ptr<MailCore> core, std::unique_ptr<NativeMailEngine> engine);
} // namespace RetiredMailCore
