// Host stand-in for the subset of the Win32 API that the programs use.
// Declarations only; the in-process implementation lives in win32sim/*.cpp.
// The host build compiles with -fshort-wchar so that WCHAR and L"" literals are
// UTF-16 as on Windows; nothing here may call the C library's wide functions.
#pragma once

#include <cstddef>
#include <cstdint>

// Sizes passed to the registry are in bytes, so with four-byte characters each text length
// computed from WCHAR would be wrong as well.
static_assert(sizeof(wchar_t) == 2, "the host build needs -fshort-wchar");

#define WINAPI
#define CALLBACK
#define APIENTRY

// An int and not a bool, so it can hold more than two values: GetMessageW answers -1 on failure.
// Compare with FALSE or zero, not with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed at 32 bits: Windows defines it as unsigned long, which has 64 bits on many other 64-bit
// systems. LONG below is fixed for the same reason.
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef DWORD COLORREF;
typedef LONG LSTATUS;
// From here on, the _PTR types are as wide as a pointer, so a handle or an address survives being
// stored in one; DWORD or LONG would cut it on a 64-bit host.
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t INT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef DWORD_PTR* PDWORD_PTR;
// WPARAM is unsigned and LPARAM signed, which matters when a 32-bit value is widened into them.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

#define TRUE 1
#define FALSE 0

// These structs are declared but have no definition here. Each gives its handle a type of its own,
// so the compiler refuses an HKEY where an HWND is wanted.
struct HWND__;
struct HKEY__;
struct HINSTANCE__;
struct HICON__;
struct HMENU__;
typedef HWND__* HWND;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef HINSTANCE__* HINSTANCE;
// The same type as HINSTANCE, so the two can be exchanged without a cast.
typedef HINSTANCE HMODULE;
typedef HICON__* HICON;
typedef HMENU__* HMENU;
// A plain void pointer, so unlike the typed handles above it accepts any object pointer, and
// mixing up a thread and an event is not noticed by the compiler.
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef void* HLOCAL;
typedef void* PSID;
// Only a placeholder signature; the caller must cast it to the function's real type before
// calling.
typedef INT_PTR (*FARPROC)();

// The cast through ULONG_PTR lets the macro take pointers as well as numbers. The result is an
// unsigned WORD, so a negative 16-bit value needs a cast to a signed type afterwards.
#define LOWORD(l) ((WORD)(((ULONG_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((ULONG_PTR)(l)) >> 16) & 0xffff))
// The low half comes first: MAKELONG(1, 2) is 0x00020001. Each part is cut to 16 bits before they
// are joined.
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
// The step through DWORD prevents sign extension: MAKELONG(0, 0x8000) is a negative LONG, and
// widened directly to 64 bits it would fill the upper half with ones. This way it stays
// 0x80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Stores a 16-bit number in a pointer. The result is no address and must not be read as text;
// CreateDialogParamW and LoadIconW cast it back to the number.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))

// Counts the terminating null, so a buffer of this size holds a path of at most 259 characters.
#define MAX_PATH 260

// ---- errors
#define ERROR_SUCCESS 0L
// The registry functions return these codes directly as LSTATUS, whereas most KERNEL32 calls only
// report failure and leave the code for GetLastError.
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_NOT_READY 21L
#define ERROR_BAD_NETPATH 53L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L
#define ERROR_INSUFFICIENT_BUFFER 122L
// Can accompany success: CreateMutexW and CreateFileMappingW still give a valid handle when the
// named object exists, and only GetLastError, read at once, tells the difference.
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_PATHNAME 161L
// The normal end of an enumeration with RegEnumValueW, not a failure.
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_INVALID_WINDOW_HANDLE 1400L

// ---- KERNEL32
struct OSVERSIONINFOA {
    // The caller must set this to the size of the struct before calling GetVersionExA.
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

// Incomplete here, so code built against this header can pass a null pointer for it but cannot
// fill one in.
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef DWORD (WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// Has the same value as WAIT_FAILED below; one is a time to wait and the other a result, so they
// must not be confused.
#define INFINITE 0xFFFFFFFFu
// Zero means that the wait succeeded, so the result has to be compared and not tested as a truth
// value.
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info);
DWORD WINAPI GetCurrentDirectoryW(DWORD length, LPWSTR buffer);
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD length);
// All bits are set, so a test for FILE_ATTRIBUTE_DIRECTORY would succeed on it; check for this
// value before looking at single bits.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
DWORD WINAPI GetFileAttributesW(LPCWSTR path);
// Consecutive numbers and not flags: DRIVE_CDROM is 5, which contains the bits of DRIVE_REMOTE.
// Compare for equality.
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6
UINT WINAPI GetDriveTypeW(LPCWSTR rootPath);
#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOGPFAULTERRORBOX 0x0002u
#define SEM_NOOPENFILEERRORBOX 0x8000u
// Replaces the whole mode and answers the previous one, which a caller keeps to restore it
// afterwards.
UINT WINAPI SetErrorMode(UINT mode);
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
DWORD WINAPI GetCurrentThreadId();
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, std::size_t stackSize,
                           LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                           LPDWORD threadId);
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL WINAPI CloseHandle(HANDLE handle);
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                           LPCWSTR name);
BOOL WINAPI SetEvent(HANDLE event);
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);
// Wraps to zero after about 49.7 days. Subtracting two readings as DWORD still works: from
// 0xFFFFFFF0 to 0x00000010 gives 0x20, or 32 milliseconds.
DWORD WINAPI GetTickCount();
HANDLE WINAPI GetProcessHeap();
#define HEAP_ZERO_MEMORY 0x00000008u
LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// Answers null on success, the reverse of most calls here. The text from ConvertSidToStringSidW is
// released with it.
HLOCAL WINAPI LocalFree(HLOCAL memory);
HANDLE WINAPI GetCurrentProcess();

// This is -1 and not null, so a null test does not catch it. Passed as the file to
// CreateFileMappingW it asks for memory without a file of its own, while that function reports its
// own failure as null.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define PAGE_READWRITE 0x04u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name);
LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                            SIZE_T bytes);
BOOL WINAPI UnmapViewOfFile(LPCVOID view);

// Only a pointer, which InitializeCriticalSection has to set up before the first
// EnterCriticalSection.
struct CRITICAL_SECTION {
    void* lock;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
int WINAPI lstrlenW(LPCWSTR text);
// Changes the text in place and goes by the length in characters, not by a terminating null.
DWORD WINAPI CharUpperBuffW(LPWSTR text, DWORD length);
void WINAPI Sleep(DWORD milliseconds);
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);

typedef WORD LANGID;
// Keeps the low ten bits, which drop the regional variant: 0x0804 and 0x0404 both give 0x04,
// LANG_CHINESE.
#define PRIMARYLANGID(l) ((WORD)(l) & 0x3ff)
#define LANG_CHINESE 0x04
LANGID WINAPI GetUserDefaultLangID();

// ---- ADVAPI32
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
// The predefined roots are fixed numbers in a pointer type, not keys that somebody opened; use
// them as `root`.
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)

// Type codes and not flags: REG_BINARY is 3, which is not REG_SZ together with REG_EXPAND_SZ.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
// Contains KEY_QUERY_VALUE and KEY_ENUMERATE_SUB_KEYS, as KEY_WRITE below contains KEY_SET_VALUE
// and KEY_CREATE_SUB_KEY; neither includes the other's value rights.
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

typedef DWORD REGSAM;

LSTATUS WINAPI RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access,
                             PHKEY result);
// dataSize goes in as the buffer's size and comes out as the data's size, both in bytes, so it
// must be set again before each call.
LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD dataSize);
LSTATUS WINAPI RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                               DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                               PHKEY result, LPDWORD disposition);
// The size is in bytes and for text includes the terminating null: a REG_SZ of three characters
// takes 8.
LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type,
                              const BYTE* data, DWORD dataSize);
LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Names and types only: asking for the data is not modelled.
LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameUnits,
                             LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LSTATUS WINAPI RegCloseKey(HKEY key);

// ---- ADVAPI32: the process's token
#define TOKEN_QUERY 0x0008u
enum TOKEN_INFORMATION_CLASS { TokenUser = 1 };
struct SID_AND_ATTRIBUTES {
    // Points into the same buffer that GetTokenInformation filled, so the SID lasts only as long
    // as that buffer.
    PSID Sid;
    DWORD Attributes;
};
struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};
BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info,
                                DWORD length, LPDWORD returnLength);

// ---- USER32: windows
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define WS_EX_LAYERED 0x00080000
#define WS_EX_TOOLWINDOW 0x00000080
#define WS_OVERLAPPEDWINDOW 0x00CF0000
// Too large for a signed 32-bit number, so the literal is unsigned; styles kept in a LONG need a
// cast, as dialog.cpp does.
#define WS_POPUP 0x80000000
#define WS_VISIBLE 0x10000000
#define WS_CHILD 0x40000000
#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002

typedef LRESULT (CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Here LRESULT and INT_PTR are the same type, so DLGPROC and WNDPROC are too, and the compiler
// does not notice when one is passed for the other.
typedef INT_PTR (CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// The callback returns TRUE to go on and FALSE to stop the enumeration.
typedef BOOL (CALLBACK* WNDENUMPROC)(HWND, LPARAM);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HANDLE hCursor;
    HANDLE hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
typedef WORD ATOM;

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName);
int WINAPI GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount);
BOOL WINAPI IsWindow(HWND hwnd);
LONG WINAPI GetWindowLongW(HWND hwnd, int index);
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG newLong);
BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM parameter);
ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID parameter);
BOOL WINAPI DestroyWindow(HWND hwnd);
DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
// The desktop window that the shell registered, or null.
HWND WINAPI GetShellWindow(void);
// USER32 exports it, but the SDK's headers do not declare it: a program that
// calls it declares it itself, with C linkage, as here.
extern "C" BOOL WINAPI SetShellWindow(HWND hwnd);
LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- USER32: dialogs, controls and messages
#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Arrives through GetMessageW, whose FALSE answer ends the loop, so it normally does not reach a
// window procedure.
#define WM_QUIT 0x0012
#define WM_ENDSESSION 0x0016
#define WM_SETTINGCHANGE 0x001A
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// Together with WM_KEYLAST this bounds the range that IsDialogMessageW treats as key messages,
// both ends included.
#define WM_KEYDOWN 0x0100
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
// Numbers from here up belong to each window class, so the same number can mean different things;
// the class must be known before the message is read.
#define WM_USER 0x0400

#define ICON_SMALL 0
#define ICON_BIG 1

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED 1
// The BS_ kinds share the low four bits of the style and exclude one another; mask with 0xF and
// compare.
#define BS_PUSHBUTTON 0x00000000
#define BS_DEFPUSHBUTTON 0x00000001
#define BS_AUTOCHECKBOX 0x00000003
#define BN_CLICKED 0
#define SS_LEFT 0x00000000

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWMINIMIZED 2
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002

#define QS_SENDMESSAGE 0x0040
#define QS_ALLINPUT 0x04FF
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
// The wake bits sit in the high word beside the PM_ flags: 0x0040 shifted by 16 is 0x00400000.
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)

#define MB_OK 0x00000000
#define MB_ICONERROR 0x00000010
// Both a message box's answer and a control id: the dialog manager sends IDOK and IDCANCEL as
// commands for Enter and Esc.
#define IDOK 1
#define IDCANCEL 2

#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B

struct POINT {
    LONG x;
    LONG y;
};
// dialog.cpp fills this struct by position, so the order of the fields must not change.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
HWND WINAPI GetDlgItem(HWND dialog, int id);
BOOL WINAPI ShowWindow(HWND hwnd, int command);
BOOL WINAPI UpdateWindow(HWND hwnd);
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI IsIconic(HWND hwnd);
BOOL WINAPI SetForegroundWindow(HWND hwnd);
BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text);
int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount);
LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The return value only tells whether the call went through in time; the window's own answer comes
// back through `result`.
LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT flags, UINT timeout, PDWORD_PTR result);
BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Has three kinds of answer despite the BOOL: non-zero for a message, 0 for WM_QUIT and -1 for an
// error.
BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax,
                         UINT removeMessage);
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask);
BOOL WINAPI TranslateMessage(const MSG* msg);
typedef void (CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);
LRESULT WINAPI DispatchMessageW(const MSG* msg);
BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg);
UINT WINAPI RegisterWindowMessageW(LPCWSTR name);
void WINAPI PostQuitMessage(int exitCode);
HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);

// ---- the program's entry, which the programs define and host tests call
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
