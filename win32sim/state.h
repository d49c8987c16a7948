// Internal state of the host stand-in, shared by its source files.
#pragma once

#include "sim.h"

#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sim::detail {

// The character as CharUpperBuffW gives it: every letter that has a capital,
// not A to Z alone, one UTF-16 unit at a time.
char16_t Upper(char16_t c);

// Names of keys, values, files and window classes compare without regard to
// letter case, each character upper-cased, as on Windows.
struct NoCaseLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};

struct RegValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

struct RegKey {
    std::map<std::u16string, std::unique_ptr<RegKey>, NoCaseLess> subkeys;
    std::map<std::u16string, RegValue, NoCaseLess> values;
};

struct OpenKey {
    HKEY root;
    std::vector<std::u16string> path;
};

struct Window {
    HWND parent = nullptr;
    std::u16string className;
    std::u16string text;
    int controlId = 0;
    LONG style = 0;
    LONG exStyle = 0;
    bool enabled = true;
    bool layeredSet = false;  // SetLayeredWindowAttributes since the layered style was set
    BYTE alpha = 0;
    COLORREF colorKey = 0;
    DWORD layeredFlags = 0;
    int layeredCalls = 0;
    bool minimised = false;
    WNDPROC wndProc = nullptr;
    DLGPROC dialogProc = nullptr;
    LRESULT check = BST_UNCHECKED;
    LONG rangeMin = 0;
    LONG rangeMax = 100;
    LONG position = 0;
    std::vector<HICON> icons{nullptr, nullptr};
    DWORD threadId = 0;  // the thread that created it, or one of another program
};

// The memory of a named file mapping, which its handles and views share.
struct SharedMemory {
    std::vector<BYTE> bytes;
};

struct Timer {
    UINT elapse;
    DWORD remaining;  // of the stand-in's time, which the pauses of the waits move on
};

// Every value as a case starts with it: Reset renews the whole state from
// these initialisers.
struct State {
    std::vector<std::string> callLog;
    void (*onCall)(const char*) = nullptr;
    std::map<std::string, int> failingCalls;  // name -> uses still let through
    bool layeredHidden = false;

    RegKey currentUser;
    RegKey localMachine;
    bool refuseUserWrites = false;
    bool refuseMachineWrites = false;
    std::map<ULONG_PTR, OpenKey> openKeys;
    std::vector<std::string> malformedWrites;
    std::string refusedKey;  // the last key path whose opening a fault refused

    DWORD major = 5;
    DWORD minor = 1;
    LANGID uiLanguage = 0x0804;  // Chinese (PRC)
    LANGID userLanguage = 0x0804;
    bool uiLanguageHidden = false;
    std::u16string currentDirectory = u"C:\\Tools";
    std::u16string moduleFileName = u"C:\\Tools\\Mistvane.exe";
    std::vector<std::u16string> files;
    std::vector<std::u16string> folders;
    // Other names of files: an 8.3 path, and the file's path as AddFile gave it.
    std::vector<std::pair<std::u16string, std::u16string>> shortNames;
    // Drive letters, in capitals, and the types of their drives.
    std::map<char16_t, UINT> drives = {
        {u'C', DRIVE_FIXED}, {u'D', DRIVE_FIXED}, {u'E', DRIVE_FIXED}};
    // Files and folders whose look-ups fail, with the error they meet.
    std::vector<std::pair<std::u16string, DWORD>> refusedLookUps;
    UINT errorMode = 0;
    int criticalErrorBoxes = 0;
    // The environment strings of the process, each name once.
    std::map<std::u16string, std::u16string, NoCaseLess> environment = {
        {u"SystemDrive", u"C:"},
        {u"SystemRoot", u"C:\\WINDOWS"},
        {u"USERPROFILE", u"C:\\Documents and Settings\\Haze"},
    };
    std::vector<DWORD> sleeps;
    bool realSleep = false;
    int throwOnSleep = 0;
    void (*onSleep)(DWORD) = nullptr;

    std::map<ULONG_PTR, Window> windows;  // in creation order; looked through newest first
    // The desktop window that SetShellWindow registered; it lapses with the
    // window, which its process's end destroys.
    HWND shellWindow = nullptr;
    std::map<std::u16string, WNDPROC, NoCaseLess> classes;
    std::map<int, DialogTemplate> dialogTemplates;
    std::map<std::u16string, UINT, NoCaseLess> registeredMessages;
    std::vector<MSG> queue;
    std::map<std::pair<ULONG_PTR, UINT_PTR>, Timer> timers;  // by window and id
    // Named mutexes that another process holds, with the error that the own
    // process then meets: ERROR_ALREADY_EXISTS, or ERROR_ACCESS_DENIED.
    std::map<std::u16string, DWORD, NoCaseLess> foreignMutexes;
    // Named file mappings that another process holds; null where the own
    // process may not open the one of that name (another user's).
    std::map<std::u16string, std::shared_ptr<SharedMemory>, NoCaseLess> foreignMappings;
    // The user of the process's token, as ConvertSidToStringSidW writes it.
    std::u16string userSid = u"S-1-5-21-1004336348-1177238915-682003330-1003";
    HWND foreground = nullptr;
    int quitCode = -1;
    void (*onIdleMessageLoop)() = nullptr;
    std::vector<MessageBoxCall> messageBoxes;
};

// The state, its lock held for as long as this lives: how every call of the
// stand-in and every control of the tests takes it. The lock is recursive, so
// a call may make others while it holds it.
class LockedState {
public:
    LockedState();
    LockedState(const LockedState&) = delete;
    LockedState& operator=(const LockedState&) = delete;

    State* operator->() const { return &state_; }
    operator State&() const { return state_; }

private:
    std::lock_guard<std::recursive_mutex> lock_;
    State& state_;
};

// Logs the call and answers whether it is to fail.
bool Enter(const char* name);
// Counts one registry call against FailRegistryCall; true for the one to fail.
bool TakeRegistryFault();

[[noreturn]] void Unsupported(const char* what);
// A message that neither a procedure nor a model of the stand-in answers would
// get a made-up result; the test stops instead, naming the call, the message
// and the window's class.
[[noreturn]] void UnmodelledMessage(const char* call, HWND hwnd, UINT message);

std::u16string ToU16(LPCWSTR text);

// The predefined control classes that the stand-in models.
extern const std::u16string kButtonClass;
extern const std::u16string kStaticClass;
extern const std::u16string kTrackbarClass;
// Names of classes and modules compare without regard to letter case, as on Windows.
bool SameName(const std::u16string& a, const std::u16string& b);
// As Windows copies a window's text or class name: cut to fit `maxCount` with
// its terminator; the answer counts the characters copied.
int CopyText(const std::u16string& text, LPWSTR buffer, int maxCount);
// Window of a handle, or null; the caller holds the state's lock, for as
// long as it uses the window.
Window* FindWindowEntry(HWND hwnd);
HWND AddWindow(Window window);

// The procedure of that name that KERNEL32 answers to GetProcAddress, or null.
FARPROC Kernel32Procedure(LPCSTR procName);
std::vector<HWND> TopLevelWindows();

// Every wait of the stand-in (threads, events, messages sent across threads,
// the threads of other programs) sleeps on this one condition under this one
// mutex, which is notified at every change.
std::mutex& WaitMutex();
std::condition_variable& WaitChanged();
// The process of a thread: the own one, or that of the other program.
DWORD ProcessOfThread(DWORD thread);
// Waits as a style change sent to the window's thread does: while that thread
// is stopped, then as long as the window takes for the change. False when
// Reset ended the wait.
bool AwaitStyleChange(HWND hwnd);
void ResetOtherPrograms();
// The tick count back to the time since the test process started.
void ResetTickCount();
// A pause of Sleep, or of a bounded wait on an event: counted in Sleeps(),
// shown to the OnSleep hook, thrown by ThrowOnSleep. True when it is to take
// real time (RealSleep); otherwise the tick count moves on by its length.
bool NotePause(DWORD milliseconds);
// Milliseconds by which the pauses that took no real time moved the tick count on.
DWORD PausedTime();

// An id that no thread of the process has had, for CreateThread to give.
DWORD NewThreadId();
// The calling thread's id from now on, before it makes any call: the one that
// CreateThread gave for it.
void TakeThreadId(DWORD id);
// Wakes the waits for input once a message was posted.
void NotePosted();
// Messages delivered to a procedure on the calling thread so far.
unsigned DeliveredHere();

// A handle of OpenProcessToken, which only CloseHandle and the token's
// calls take; and whether a handle is one.
HANDLE NewTokenHandle();
bool IsTokenHandle(HANDLE handle);

// Plays a program's start where a test set a hook for it (sim::OnProcessStart);
// without the stand-in's lock.
void StartProcess();

}  // namespace sim::detail
