#pragma once

#include <memory>

class MailCore;
class NativeMailEngine;

// Keeps the mail core of a removed mailbox screen (and the engine it reads through) alive until the
// application quits (its event loop ends, or the application object goes): repository work still in
// flight resumes into them, and the database stays open until then.
namespace RetiredMailCore {
void keepUntilExit(std::unique_ptr<MailCore> core, std::unique_ptr<NativeMailEngine> engine);
} // namespace RetiredMailCore
