// The windows that a first application is measured over: WINDOWS top-level
// windows spread over THREADS threads of this process, shown when SHOWN is 1,
// all opaque. Once every window is made the file READY is written; the
// process then waits until it is ended from outside. The threads make their
// windows one after another: under Wine, 200 threads making their first
// windows at once were seen to block each other for good.
//
//   window_farm.exe WINDOWS THREADS SHOWN READY
#include <windows.h>

namespace {

const WCHAR kClass[] = L"HazeBenchWindow";
const int kMaxThreads = 1000;

int gWindowsPerThread[kMaxThreads] = {};
DWORD gStyle = WS_OVERLAPPEDWINDOW;
HANDLE gThreadMade = nullptr;

// Each thread owns its windows and answers their messages for ever.
DWORD WINAPI FarmThread(LPVOID parameter)
{
    const int count = gWindowsPerThread[reinterpret_cast<INT_PTR>(parameter)];
    for (int i = 0; i < count; ++i) {
        if (CreateWindowExW(0, kClass, L"farm", gStyle, 10 + i % 200, 10 + i % 200, 120, 80,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr) == nullptr)
            ExitProcess(2);
    }
    (void)SetEvent(gThreadMade);  // an own event
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        (void)DispatchMessageW(&message);
    return 0;
}

// The number at the start of the text, blanks before it skipped; the text is
// moved past it. -1 where none stands there.
int NextNumber(LPSTR& text)
{
    while (*text == ' ')
        ++text;
    if (*text < '0' || *text > '9')
        return -1;
    int number = 0;
    while (*text >= '0' && *text <= '9')
        number = number * 10 + (*text++ - '0');
    return number;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const int windows = NextNumber(commandLine);
    const int threads = NextNumber(commandLine);
    const int shown = NextNumber(commandLine);
    while (*commandLine == ' ')
        ++commandLine;
    const LPCSTR ready = commandLine;
    if (shown < 0 || *ready == '\0' || threads < 1 || threads > kMaxThreads || windows < threads)
        return 1;
    if (shown != 0)
        gStyle |= WS_VISIBLE;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClass;
    gThreadMade = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (RegisterClassW(&windowClass) == 0 || gThreadMade == nullptr)
        return 1;
    for (int t = 0; t < threads; ++t) {
        gWindowsPerThread[t] = windows / threads + (t < windows % threads ? 1 : 0);
        const HANDLE thread = CreateThread(nullptr, 0, FarmThread,
                                           reinterpret_cast<LPVOID>(static_cast<INT_PTR>(t)), 0,
                                           nullptr);
        if (thread == nullptr)
            return 1;
        (void)CloseHandle(thread);  // the thread runs on without its handle
        if (WaitForSingleObject(gThreadMade, INFINITE) != WAIT_OBJECT_0)
            return 1;
    }
    const HANDLE file = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    (void)CloseHandle(file);  // an empty file: its being there is the message
    Sleep(INFINITE);
    return 0;
}
