// Windows: the named mutex "Local\VontariMail.SingleInstance" decides which start is first. The first
// owns a hidden window of class "VONTARI_MAIL_WINDOW" that receives the registered message
// "VontariMail.ShowWindow"; a later start finds that window and posts the message to it.
#include "single_instance.h"

#include <QMetaObject>

#include <windows.h>

namespace {
constexpr wchar_t kMutexName[] = L"Local\\VontariMail.SingleInstance";
constexpr wchar_t kWindowClass[] = L"VONTARI_MAIL_WINDOW";
constexpr wchar_t kShowMessageName[] = L"VontariMail.ShowWindow";
constexpr int kIconResource = 101;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registered on the first message and then cached; the name yields the same id that a later
    // start posts.
    static const UINT showMessage = RegisterWindowMessageW(kShowMessageName);
    if (message == showMessage && showMessage != 0) {
        // The owner pointer is stored only after window creation; until then it is null and the
        // message is dropped.
        auto *owner = reinterpret_cast<SingleInstance *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (owner)
            QMetaObject::invokeMethod(owner, &SingleInstance::showRequested, Qt::QueuedConnection);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

struct SingleInstance::Private {
    HANDLE mutex = nullptr;
    HWND window = nullptr;
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

// Closing the mutex handle lets the next start become the first instance.
SingleInstance::~SingleInstance()
{
    if (d->window)
        DestroyWindow(d->window);
    if (d->mutex)
        CloseHandle(d->mutex);
}

SingleInstance::Outcome SingleInstance::acquire(bool startMinimized)
{
    // When another process already created the mutex, GetLastError reports ERROR_ALREADY_EXISTS,
    // and it must be read right after this call.
    d->mutex = CreateMutexW(nullptr, TRUE, kMutexName);
    if (!d->mutex)
        return Outcome::Unprotected;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (!startMinimized) {
            // A first instance still creating its window is not found; nothing is posted, yet this
            // start still hands over.
            if (HWND running = FindWindowW(kWindowClass, nullptr)) {
                DWORD processId = 0;
                GetWindowThreadProcessId(running, &processId);
                // Lets the running process bring its window to the foreground, which Windows would
                // otherwise refuse it.
                AllowSetForegroundWindow(processId);
                PostMessageW(running, RegisterWindowMessageW(kShowMessageName), 0, 0);
            }
        }
        // Closing the handle means this exiting start no longer keeps the mutex alive.
        CloseHandle(d->mutex);
        d->mutex = nullptr;
        return Outcome::HandedOver;
    }

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    // Zero-sized and never shown; it exists only to receive the show message. If creation fails,
    // the instance is still First but cannot receive requests.
    d->window = CreateWindowExW(0, kWindowClass, L"Vontari Mail", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr,
                                nullptr, instance, nullptr);
    if (d->window)
        SetWindowLongPtrW(d->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return Outcome::First;
}
