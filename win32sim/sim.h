// Test controls of the host stand-in: reset, inspect and inject faults.
// Only tests include this; the programs' code sees nothing but <windows.h>.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim {

// Everything back to a fresh system: Windows XP (5.1) in Chinese, empty
// registry, no windows, the program file C:\Tools\Mistvane.exe started from
// the current directory C:\Tools, no faults, empty call log.
void Reset();

// Called at the end of Reset, SetVersion and HideLayeredAttributes: each
// change of what a program finds at its start begins a new process of it,
// whose start the hook plays (what the programs do first in WinMain). The
// hook stays across Reset; may be empty.
void OnProcessStart(void (*hook)());

// ---- call log: the names of the platform calls made, in order
void ClearCallLog();
std::vector<std::string> CallLog();

// Called at every platform call on the calling thread, after it is logged and
// before it runs, without the stand-in's lock; may be empty. A hook that makes
// platform calls itself must guard against being re-entered.
void OnCall(void (*hook)(const char* name));

// ---- faults
// The named platform call fails from its (skip + 1)-th use on, until Reset.
void FailCall(const std::string& name, int skip = 0);
// The nth HeapAlloc from now on (1 = the next) answers null.
void FailAllocation(int nth);
// The nth registry call from now on (1 = the next), whatever its name, fails
// as FailCall makes it fail; once. RegCloseKey is not counted: Windows fails a
// close only for a handle that is not open, so there is nothing to make fail.
void FailRegistryCall(int nth);
// The key path, as given, of the last RegOpenKeyExW that a fault made fail;
// empty when none has since Reset.
std::string RefusedKey();
// True while a fault set by FailRegistryCall or FailAllocation waits for its
// call: the code run since has made fewer such calls.
bool FaultPending();
// Blocks of the process heap (the programs' text buffers) allocated and not yet freed.
int LiveHeapBlocks();
// A limited user: creating keys, setting and deleting values under this root fail.
void RefuseWrites(HKEY root);
// GetProcAddress finds no SetLayeredWindowAttributes.
void HideLayeredAttributes();

// ---- registry
void SetValue(HKEY root, LPCWSTR key, LPCWSTR name, DWORD type, const std::vector<BYTE>& bytes);
// A REG_SZ value holding `text` and its terminator.
void SetString(HKEY root, LPCWSTR key, LPCWSTR name, LPCWSTR text);
// A value of `type` as Registry Editor stores what is typed in for it: for
// REG_DWORD the decimal number `text` in four bytes, for any other type
// `text` and its terminator.
void SetTyped(HKEY root, LPCWSTR key, LPCWSTR name, DWORD type, LPCWSTR text);
bool GetValue(HKEY root, LPCWSTR key, LPCWSTR name, DWORD* type, std::vector<BYTE>* bytes);
// The text of a value, up to its first terminator; false when absent.
bool GetString(HKEY root, LPCWSTR key, LPCWSTR name, std::u16string* text);
bool KeyExists(HKEY root, LPCWSTR key);
// Key handles opened and not yet closed.
int OpenKeyCount();
// Every RegSetValueExW since Reset that reached the store with anything but a
// REG_SZ text ending in exactly one terminator counted in its size, as
// "name: type T, N bytes".
std::vector<std::string> MalformedWrites();

// ---- system
void SetVersion(DWORD major, DWORD minor);
// The user-interface language and the user's default language; both Chinese
// (PRC), 0x0804, after Reset.
void SetLanguages(LANGID uiLanguage, LANGID userLanguage);
// GetProcAddress finds no GetUserDefaultUILanguage, as on Windows NT 4.
void HideUiLanguage();
void SetCurrentDirectory(LPCWSTR directory);
void AddFile(LPCWSTR path);
// A folder, empty or not; the folders that hold a file or folder that is there
// exist without it.
void AddFolder(LPCWSTR path);
// The type of the drive of a letter, as GetDriveTypeW answers it for its root
// ("X:\\"); DRIVE_NO_ROOT_DIR takes the drive away. After Reset C:, D: and E:
// are fixed drives, and no other letter has a drive. A path on a letter
// without a drive names no file or folder.
void SetDriveType(WCHAR letter, UINT type);
// Every look-up of the file or folder `path` and of all that lies in it fails
// with `error`, until Reset: ERROR_ACCESS_DENIED for a folder of another
// user's profile, ERROR_NOT_READY for a drive ("A:") without its disk. A
// look-up that meets ERROR_NOT_READY while the error mode lacks
// SEM_FAILCRITICALERRORS brings up the system's "no disk" box, which
// CriticalErrorBoxes counts.
void RefuseLookUps(LPCWSTR path, DWORD error);
int CriticalErrorBoxes();
// The process's error mode as SetErrorMode last set it; 0 after Reset.
UINT ErrorMode();
// Sets an environment string of the process, as ExpandEnvironmentStringsW
// expands it. After Reset: SystemDrive C:, SystemRoot C:\WINDOWS and
// USERPROFILE C:\Documents and Settings\Haze.
void SetEnvironmentString(LPCWSTR name, LPCWSTR value);
// The path of the program file, as GetModuleFileNameW(NULL, ...) answers it.
void SetModuleFileName(LPCWSTR path);
// Another name of a file that AddFile put in place, such as its 8.3 path:
// PathFileExistsW finds the file by it, and GetLongPathNameW turns it into
// the file's path.
void AddShortName(LPCWSTR shortPath, LPCWSTR path);
// Milliseconds of every Sleep call so far. Sleep does not really wait unless
// RealSleep is set; a pause that does not really wait moves GetTickCount on
// by its length instead, as if it had.
std::vector<DWORD> Sleeps();
void RealSleep(bool real);
// What ThrowOnSleep throws: the end of the process from outside (the user
// ending the task, the end of the session), the only end of an endless loop.
// It passes through the programs' frames, which have no cleanups: it is
// thrown only where the programs hold nothing that must be freed.
struct EndedFromOutside {};
// The nth Sleep call from now on (1 = the next) throws EndedFromOutside.
void ThrowOnSleep(int nth);
// Called at every Sleep, before it returns (or throws); may be empty.
void OnSleep(void (*hook)(DWORD milliseconds));
// Threads started by CreateThread whose procedure has not returned yet. Reset
// leaves the count alone: a thread that still runs outlives it.
int RunningThreads();
// Bounded waits on an event so far that ended because the event was set, not
// by their bound. Reset leaves the count alone, as it leaves the threads.
int PausesEndedBySignal();
// Threads that wait in MsgWaitForMultipleObjects for a handle now.
int HandleWaiters();
// Waits of MsgWaitForMultipleObjects for a handle so far that ran out their
// bound. Reset leaves the count alone, as it leaves the threads.
int WaitsEndedByBound();
// GetTickCount answers `now` at once and counts on from it, wrapping to 0 as
// on Windows; until Reset, which sets it back to the time since the test
// process started and the pauses'.
void SetTickCount(DWORD now);
// From now on until Reset only pauses move GetTickCount on, so that a test can
// compare the lengths of pauses that count from the clock with what it expects.
void StopRealClock();

// ---- windows
HWND CreateTopLevel(LPCWSTR className, LONG exStyle = 0);
// Layered alpha of a window; false when it has none set.
bool LayeredAlpha(HWND hwnd, BYTE* alpha);
// SetLayeredWindowAttributes calls made for this window.
int LayeredCalls(HWND hwnd);
// ---- other programs
// Each program's windows live on threads of their own, named by the program
// (1, 2, ...) and the thread's number in it (0 to 255; OwnByOtherProgram
// gives out those of program 1 from 128 up). Reset gives every thread of a
// later case a new id.
void OwnByProgramThread(HWND hwnd, int program, int thread);
// The window belongs to a thread of its own in program 1. When `answers` is
// false that thread has stopped for good and counts as hung.
void OwnByOtherProgram(HWND hwnd, bool answers = true);
// The thread of the window, which another program owns, stops looking at its
// messages for `milliseconds` from now (INFINITE: until Reset). `hung`: it has
// not looked for long already, so that SMTO_ABORTIFHUNG gives up on it at once.
// SendMessageTimeoutW then waits its timeout or the end of the stop, whichever
// comes first, and a style change sent to the thread waits for the stop's end.
void StopThreadOf(HWND hwnd, DWORD milliseconds, bool hung);
// The next style change of the window from another thread takes `milliseconds`
// in the window's procedure (INFINITE: until Reset or ReleaseStyleChange).
void BlockStyleChange(HWND hwnd, DWORD milliseconds);
// The window's style change held by BlockStyleChange ends now, or, not begun
// yet, takes no time.
void ReleaseStyleChange(HWND hwnd);
// Sends a message to the window from another thread, as SendMessageW does
// across threads: the window's thread runs it when it lets sent messages in
// (PeekMessageW with PM_QS_SENDMESSAGE). False when that did not happen within
// ten seconds.
bool SendFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Sends `message` to every top-level window that has a procedure, as the
// shell's broadcast does: at once to a window of the calling thread, to one of
// another thread as SendFromOtherThread sends it. False when one of the
// latter did not take it within ten seconds.
bool Broadcast(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Timers of SetTimer that run now.
int RunningTimers();
// Another process holds the named mutex: CreateMutexW of that name then
// answers ERROR_ALREADY_EXISTS, or with `refused` fails with
// ERROR_ACCESS_DENIED (a mutex of another user). Until Reset.
void HoldMutexElsewhere(LPCWSTR name, bool refused);
// Another process holds the named file mapping with these bytes: CreateFileMappingW
// of that name then answers ERROR_ALREADY_EXISTS and a view of them, or with
// `refused` fails with ERROR_ACCESS_DENIED (another user's). Until Reset.
void ShareMemoryElsewhere(LPCWSTR name, const std::vector<BYTE>& bytes, bool refused);
// The bytes of the named file mapping while the own process holds a handle of
// it; false when it holds none.
bool SharedMemoryOf(LPCWSTR name, std::vector<BYTE>* bytes);
// The user of the process's token, as text ("S-1-5-21-...-1003" after Reset).
void SetUserSid(LPCWSTR sid);
// Buffers that the stand-in gave out to be freed with LocalFree and that were
// not freed yet.
int LiveLocalBlocks();
// The window that SetForegroundWindow brought to the front last, or null.
HWND ForegroundWindow();
// Handles of named mutexes that the own process holds. Reset leaves the count
// alone, as it leaves the threads.
int OwnMutexHandles();

// ---- dialogs
// The control ids and class names that CreateDialogParamW builds for a template.
struct ControlTemplate {
    int id;
    std::u16string className;  // u"Button", u"Static" or u"msctls_trackbar32"
    std::u16string text;
    DWORD style;
};
// The dialog's own styles, as its template gives them, and its controls.
struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    std::vector<ControlTemplate> controls;
};
void RegisterDialogTemplate(int templateId, const DialogTemplate& dialog);
struct MessageBoxCall {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};
std::vector<MessageBoxCall> MessageBoxes();
// The quit code posted so far, or -1.
int PostedQuitCode();
// Called by GetMessageW when it finds the queue empty and no quit requested,
// before it gives up, and by an unbounded MsgWaitForMultipleObjects for input
// that finds nothing to wait for; the hook may post or send messages, or
// request the quit. May be empty.
void OnIdleMessageLoop(void (*hook)());

// ---- texts
std::string Narrow(LPCWSTR text);
std::string Narrow(const std::u16string& text);

}  // namespace sim
