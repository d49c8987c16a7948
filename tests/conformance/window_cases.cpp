#include "conformance.h"

#include "text.h"

#include <windows.h>

#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

// USER32 exports it, but the SDK's headers do not declare it.
extern "C" BOOL WINAPI SetShellWindow(HWND hwnd);

namespace {

const WCHAR kParentClass[] = L"HazeConformanceParent";
const WCHAR kOrderClass[] = L"HazeConformanceOrder";
const int kCheckBoxId = 101;
const int kTrackbarId = 102;
const int kLabelId = 103;
// What an out-buffer holds before a call, so that a write where none belongs shows.
const WCHAR kSentinel = 0xBDBD;

// A notification that reached the parent, with the sender's check mark as
// the parent saw it then.
struct Notification {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT checkSeen;
};
std::vector<Notification> gNotifications;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND || message == WM_HSCROLL) {
        const LRESULT check =
            message == WM_COMMAND
                ? SendMessageW(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0)
                : BST_UNCHECKED;
        gNotifications.push_back({message, wParam, lParam, check});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK OrderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Register(LPCWSTR className, WNDPROC procedure)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    return RegisterClassW(&windowClass) != 0;
}

HWND CreateChild(LPCWSTR className, LPCWSTR text, DWORD style, int id, HWND parent)
{
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 4, 4, 120, 20,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

// The text in a buffer of `size` characters, for a failure message; a buffer
// that lacks its terminator shows as far as it reaches.
std::string Text(const WCHAR* text, std::size_t size)
{
    std::string shown;
    for (std::size_t i = 0; i < size && text[i] != L'\0'; ++i)
        shown += (text[i] < 128) ? static_cast<char>(text[i]) : '?';
    return shown;
}

bool SameText(const WCHAR* a, const WCHAR* b)
{
    for (; *a == *b; ++a, ++b) {
        if (*a == L'\0')
            return true;
    }
    return false;
}

void CheckBoxCases(HWND parent)
{
    const HWND box = CreateChild(L"Button", L"box", BS_AUTOCHECKBOX, kCheckBoxId, parent);
    CONFORM(box != nullptr, "creating the check box");
    CONFORM(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED, "a new check box: unchecked");

    gNotifications.clear();
    (void)SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    CONFORM(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED, "BM_SETCHECK: checked");
    CONFORM(gNotifications.empty(), "BM_SETCHECK sends no WM_COMMAND");

    // Each click flips the mark, and the parent hears of it after the flip.
    const struct {
        int line;
        LRESULT expected;
    } afterClicks[] = {
        {__LINE__, BST_UNCHECKED},
        {__LINE__, BST_CHECKED},
    };
    for (const auto& click : afterClicks) {
        const LRESULT expected = click.expected;
        const std::string what = std::string("a click to ") +
                                 (expected == BST_CHECKED ? "checked" : "unchecked");
        gNotifications.clear();
        (void)SendMessageW(box, BM_CLICK, 0, 0);
        CONFORM_AT(click.line, SendMessageW(box, BM_GETCHECK, 0, 0) == expected,
                   what + ": the mark flips");
        CONFORM_AT(click.line, gNotifications.size() == 1,
                   what + ": one notification, got " + std::to_string(gNotifications.size()));
        if (gNotifications.size() != 1)
            continue;
        const Notification& n = gNotifications[0];
        CONFORM_AT(click.line,
                   n.message == WM_COMMAND && LOWORD(n.wParam) == kCheckBoxId &&
                       HIWORD(n.wParam) == BN_CLICKED && n.lParam == reinterpret_cast<LPARAM>(box),
                   what + ": WM_COMMAND with the box's id, BN_CLICKED and its handle");
        CONFORM_AT(click.line, n.checkSeen == expected, what + ": the parent sees the new mark");
    }

    CONFORM(!EnableWindow(box, FALSE), "EnableWindow(FALSE) of an enabled box: 0");
    CONFORM(!IsWindowEnabled(box), "disabled");
    // Measured under Wine, not taken from the documentation: a BM_CLICK sent to
    // a disabled box flips its mark and notifies the parent. BM_CLICK's page
    // says nothing of disabled buttons, BN_CLICKED's says a disabled button
    // sends none, and EnableWindow's speaks of the user's mouse and keyboard
    // input only; Windows may answer a sent click otherwise.
    gNotifications.clear();
    (void)SendMessageW(box, BM_CLICK, 0, 0);
    CONFORM(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED && gNotifications.size() == 1,
            "a click sent to a disabled box: flipped and told, as under Wine");
    CONFORM(EnableWindow(box, TRUE), "EnableWindow(TRUE) of a disabled box: not 0");
    CONFORM(IsWindowEnabled(box), "enabled again");
}

void TrackbarCases(HWND parent)
{
    const HWND trackbar = CreateChild(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_BOTH | TBS_NOTICKS,
                                      kTrackbarId, parent);
    CONFORM(trackbar != nullptr, "creating the trackbar");
    CONFORM(SendMessageW(trackbar, TBM_GETPOS, 0, 0) == 0, "a new trackbar: position 0");
    (void)SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));

    struct PositionCase {
        int line;
        LPARAM set;
        LRESULT got;
    };
    const PositionCase cases[] = {
        {__LINE__, 40, 40},
        {__LINE__, 0, 0},
        {__LINE__, 100, 100},
        {__LINE__, 101, 100},
        {__LINE__, 150, 100},
        {__LINE__, -1, 0},
        {__LINE__, -50, 0},
        {__LINE__, 70, 70},
    };
    for (const PositionCase& c : cases) {
        const std::string what = "TBM_SETPOS " + std::to_string(c.set);
        gNotifications.clear();
        (void)SendMessageW(trackbar, TBM_SETPOS, TRUE, c.set);
        const LRESULT got = SendMessageW(trackbar, TBM_GETPOS, 0, 0);
        CONFORM_AT(c.line, got == c.got,
                   what + ": expected " + std::to_string(c.got) + ", got " + std::to_string(got));
        CONFORM_AT(c.line, gNotifications.empty(), what + ": no WM_HSCROLL");
    }

    // A narrower range moves a position that lies outside it to its nearer end.
    (void)SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(10, 50));
    CONFORM(SendMessageW(trackbar, TBM_GETPOS, 0, 0) == 50, "range 10 to 50 from 70: 50");
    (void)SendMessageW(trackbar, TBM_SETPOS, TRUE, 0);
    CONFORM(SendMessageW(trackbar, TBM_GETPOS, 0, 0) == 10, "0 in the range 10 to 50: 10");
    CONFORM(gNotifications.empty(), "TBM_SETRANGE and TBM_SETPOS: no WM_HSCROLL");
}

void LabelCases(HWND parent)
{
    const HWND label = CreateChild(L"Static", L"?%", SS_LEFT, kLabelId, parent);
    CONFORM(label != nullptr, "creating the label");

    WCHAR buffer[16];
    std::fill(buffer, buffer + 16, kSentinel);
    CONFORM(GetWindowTextW(label, buffer, 16) == 2 && SameText(buffer, L"?%"),
            "the text it was created with");
    CONFORM(SetWindowTextW(label, L"70%"), "SetWindowTextW: true");
    int length = GetWindowTextW(label, buffer, 16);
    CONFORM(length == 3 && SameText(buffer, L"70%"),
            "the new text, got \"" + Text(buffer, 16) + "\"");
    std::fill(buffer, buffer + 16, kSentinel);
    length = GetWindowTextW(label, buffer, 3);
    CONFORM(length == 2 && SameText(buffer, L"70"),
            "a buffer of 3 for \"70%\": 2 characters and the terminator, got \"" +
                Text(buffer, 16) + "\"");
    CONFORM(buffer[3] == kSentinel, "a buffer of 3: nothing written after it");
    CONFORM(SetWindowTextW(label, L"") && GetWindowTextW(label, buffer, 16) == 0 &&
                buffer[0] == L'\0',
            "an empty text");

    // Visible means this window and every parent up to the top carry WS_VISIBLE.
    CONFORM(!IsWindowVisible(label), "a visible label under a hidden parent: not visible");
    (void)ShowWindow(parent, SW_SHOW);
    CONFORM(IsWindowVisible(parent) && IsWindowVisible(label), "the parent shown: both visible");
    CONFORM(ShowWindow(label, SW_HIDE), "hiding a visible label: not 0");
    CONFORM(!IsWindowVisible(label), "hidden");
    CONFORM(!ShowWindow(label, SW_SHOW), "showing a hidden label: 0");
    CONFORM(IsWindowVisible(label), "shown again");
    (void)ShowWindow(parent, SW_HIDE);
    CONFORM(!IsWindowVisible(label) && (GetWindowLongW(label, GWL_STYLE) & WS_VISIBLE) != 0,
            "the parent hidden: the label keeps WS_VISIBLE but is not visible");
    (void)ShowWindow(parent, SW_SHOW);
}

void CurrentDirectoryCases()
{
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    CONFORM(needed >= 4, "no buffer: the length needed with the terminator, got " +
                             std::to_string(needed));
    if (needed < 4)
        return;
    std::vector<WCHAR> exact(needed + 1, kSentinel);
    const DWORD length = GetCurrentDirectoryW(needed, exact.data());
    CONFORM(length == needed - 1 && exact[needed - 1] == L'\0',
            "a buffer of the length needed: the text's length " + std::to_string(needed - 1) +
                ", got " + std::to_string(length));
    CONFORM(exact[1] == L':' && exact[2] == L'\\',
            "a drive path, got " + Text(exact.data(), exact.size()));
    CONFORM(exact[needed] == kSentinel, "a buffer of the length needed: nothing written after it");

    const DWORD shorts[] = {needed - 1, 1};
    for (DWORD size : shorts) {
        std::vector<WCHAR> small(size, kSentinel);
        const DWORD answer = GetCurrentDirectoryW(size, small.data());
        CONFORM(answer == needed, "a buffer of " + std::to_string(size) +
                                      ": the length needed, got " + std::to_string(answer));
        CONFORM(small[0] == kSentinel, "a buffer of " + std::to_string(size) + ": left as it was");
    }
}

// Room for a program file's name of 520 characters and its terminator.
constexpr DWORD kNameUnits = 521;

// A path on a letter that has no drive, neither in the stand-in nor in a Wine
// prefix.
const WCHAR kNoDrive[] = L"Q:\\Tools\\Deriza.exe";

void ModuleFileNameCases()
{
    std::vector<WCHAR> whole(kNameUnits, L'x');
    const DWORD length = GetModuleFileNameW(nullptr, whole.data(), kNameUnits);
    CONFORM(length >= 4 && length < kNameUnits && whole[length] == L'\0',
            "the program file's name with its terminator, got " + std::to_string(length));
    if (length < 4 || length >= kNameUnits)
        return;
    CONFORM(whole[1] == L':' && whole[2] == L'\\',
            "a drive path, got " + Text(whole.data(), whole.size()));

    // A name that does not fit is cut off at the buffer's size, and the answer
    // is that size. Windows 2000 and XP then leave the buffer without a
    // terminator and set no error code; later systems and Wine end it with
    // one: neither is relied on, only the answer.
    const DWORD shorts[] = {length, length - 1, 1};
    for (DWORD size : shorts) {
        std::vector<WCHAR> small(size + 1, kSentinel);
        const DWORD answer = GetModuleFileNameW(nullptr, small.data(), size);
        const std::string what = "a buffer of " + std::to_string(size);
        CONFORM(answer == size, what + ": its size, got " + std::to_string(answer));
        CONFORM(std::equal(small.begin(), small.begin() + (size - 1), whole.begin()),
                what + ": the name's first characters");
        CONFORM(small[size] == kSentinel, what + ": nothing written after it");
    }
}

// A path as the cases build it: its characters and a terminator. Not a
// std::wstring, whose library the host build's two-byte WCHAR does not fit.
using Path = std::vector<WCHAR>;

Path MakePath(const WCHAR* text, std::size_t length)
{
    Path path(text, text + length);
    path.push_back(L'\0');
    return path;
}

// The path with the letter case of A to Z turned over from `start` to `end`.
Path OtherCase(Path path, std::size_t start, std::size_t end)
{
    for (std::size_t i = start; i < end; ++i) {
        WCHAR& c = path[i];
        if (c >= L'a' && c <= L'z')
            c = static_cast<WCHAR>(c - L'a' + L'A');
        else if (c >= L'A' && c <= L'Z')
            c = static_cast<WCHAR>(c - L'A' + L'a');
    }
    return path;
}

// The long form of `path`, with the size asked for first; an empty text where
// either call fails.
Path LongForm(const Path& path)
{
    const DWORD needed = GetLongPathNameW(path.data(), nullptr, 0);
    if (needed == 0)
        return MakePath(L"", 0);
    Path text(needed, kSentinel);
    const DWORD length = GetLongPathNameW(path.data(), text.data(), needed);
    if (length != needed - 1)
        return MakePath(L"", 0);
    return text;
}

std::string Shown(const Path& path)
{
    return Text(path.data(), path.size());
}

// A long path stays as it is given, letter case and all, as does the drive;
// a part that may be an 8.3 name is answered as the file system spells it.
void LongPathNameCases()
{
    WCHAR program[kNameUnits];
    const DWORD programLength = GetModuleFileNameW(nullptr, program, kNameUnits);
    CONFORM(programLength != 0 && programLength < kNameUnits, "the program file's name");
    if (programLength == 0 || programLength >= kNameUnits)
        return;

    const DWORD needed = GetLongPathNameW(program, nullptr, 0);
    CONFORM(needed == programLength + 1,
            "no buffer: the length needed with the terminator, got " + std::to_string(needed));
    if (needed < 2)
        return;
    std::vector<WCHAR> exact(needed + 1, kSentinel);
    const DWORD length = GetLongPathNameW(program, exact.data(), needed);
    CONFORM(length == needed - 1 && exact[length] == L'\0',
            "a buffer of the length needed: the text's length, got " + std::to_string(length));
    CONFORM(SameText(exact.data(), program),
            "a long path stays itself, got " + Text(exact.data(), exact.size()));
    CONFORM(exact[needed] == kSentinel, "a buffer of the length needed: nothing written after it");

    std::vector<WCHAR> small(needed, kSentinel);
    CONFORM(GetLongPathNameW(program, small.data(), needed - 1) == needed,
            "a buffer one too small: the length needed");
    CONFORM(small[needed - 1] == kSentinel, "a buffer one too small: nothing written after it");
    CONFORM(GetLongPathNameW(L"C:\\no such folder\\no such file.exe", exact.data(), needed) == 0,
            "a path that names nothing: 0");

    // The program's name, conformance.exe, is no 8.3 name: in another letter
    // case it stays as it is given, and so does the drive.
    const Path programPath = MakePath(program, programLength);
    std::size_t nameStart = programLength;
    while (nameStart > 0 && program[nameStart - 1] != L'\\')
        --nameStart;
    const Path turnedName = OtherCase(programPath, nameStart, programLength);
    const Path turnedDrive = OtherCase(programPath, 0, 1);
    for (const Path& turned : {turnedName, turnedDrive}) {
        const Path answer = LongForm(turned);
        CONFORM(answer == turned,
                "in another letter case: " + Shown(turned) + " stays, got " + Shown(answer));
    }

    // The system's folder, WINDOWS, may be an 8.3 name: asked for in another
    // letter case, it is answered in its own; the drive stays as it is given.
    WCHAR root[kNameUnits];
    const DWORD rootSize = ExpandEnvironmentStringsW(L"%SystemRoot%", root, kNameUnits);
    CONFORM(rootSize > 4 && rootSize <= kNameUnits && root[2] == L'\\', "the system's folder");
    if (rootSize <= 4 || rootSize > kNameUnits)
        return;
    const Path systemRoot = MakePath(root, rootSize - 1);
    const Path turned = OtherCase(systemRoot, 0, rootSize - 1);
    const Path expected = OtherCase(systemRoot, 0, 1);
    const Path answer = LongForm(turned);
    CONFORM(answer == expected,
            Shown(turned) + ": " + Shown(expected) + ", got " + Shown(answer));
}

// The program file is a file and its folder a folder, with and without a
// trailing backslash; a path that names nothing has no attributes.
void FileAttributeCases()
{
    WCHAR program[kNameUnits];
    const DWORD length = GetModuleFileNameW(nullptr, program, kNameUnits);
    CONFORM(length != 0 && length < kNameUnits, "the program file's name");
    if (length == 0 || length >= kNameUnits)
        return;
    const DWORD file = GetFileAttributesW(program);
    CONFORM(file != INVALID_FILE_ATTRIBUTES && (file & FILE_ATTRIBUTE_DIRECTORY) == 0,
            "the program file: a file, got " + std::to_string(file));

    // The folder, cut after its last backslash and then before it.
    DWORD cut = length;
    while (cut > 0 && program[cut - 1] != L'\\')
        --cut;
    CONFORM(cut > 3, "a program file in a folder below the root");
    if (cut <= 3)
        return;
    program[cut] = L'\0';
    const DWORD withBackslash = GetFileAttributesW(program);
    CONFORM(withBackslash != INVALID_FILE_ATTRIBUTES &&
                (withBackslash & FILE_ATTRIBUTE_DIRECTORY) != 0,
            "its folder with a trailing backslash: a folder, got " + std::to_string(withBackslash));
    program[cut - 1] = L'\0';
    const DWORD bare = GetFileAttributesW(program);
    CONFORM(bare != INVALID_FILE_ATTRIBUTES && (bare & FILE_ATTRIBUTE_DIRECTORY) != 0,
            "its folder: a folder, got " + std::to_string(bare));
    CONFORM(PathFileExistsW(program), "its folder exists for PathFileExistsW");

    CONFORM(GetFileAttributesW(L"C:\\no such folder\\no such file.exe") == INVALID_FILE_ATTRIBUTES,
            "a path that names nothing");
}

// Why a look-up found nothing: no such file in a folder that is there, no
// such folder, no drive of the letter, no server; what a drive is; and the
// error mode, which SetErrorMode sets and answers.
void LookUpFailureCases()
{
    WCHAR program[kNameUnits];
    const DWORD length = GetModuleFileNameW(nullptr, program, kNameUnits);
    CONFORM(length != 0 && length + 16 < kNameUnits, "the program file's name");
    if (length == 0 || length + 16 >= kNameUnits)
        return;
    DWORD cut = length;
    while (cut > 0 && program[cut - 1] != L'\\')
        --cut;
    const WCHAR missingFile[] = L"no such file.exe";
    for (std::size_t i = 0; i < sizeof missingFile / sizeof(WCHAR); ++i)
        program[cut + i] = missingFile[i];

    const struct {
        int line;
        LPCWSTR path;
        DWORD error;
    } cases[] = {
        {__LINE__, program, ERROR_FILE_NOT_FOUND},
        {__LINE__, L"C:\\no such folder\\no such file.exe", ERROR_PATH_NOT_FOUND},
        {__LINE__, L"C:\\no such file.exe", ERROR_FILE_NOT_FOUND},
        {__LINE__, kNoDrive, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0xDEADBEEF);
        const DWORD attributes = GetFileAttributesW(c.path);
        const DWORD error = GetLastError();
        CONFORM_AT(c.line, attributes == INVALID_FILE_ATTRIBUTES && error == c.error,
                   Text(c.path, kNameUnits) + ": error " + std::to_string(c.error) + ", got " +
                       std::to_string(error));
    }

    // A server that cannot be reached: Windows says ERROR_BAD_NETPATH, Wine
    // ERROR_BAD_DEV_TYPE; neither says that the file is not there.
    SetLastError(0xDEADBEEF);
    const DWORD share = GetFileAttributesW(L"\\\\fileserver\\tools\\Deriza.exe");
    const DWORD shareError = GetLastError();
    CONFORM(share == INVALID_FILE_ATTRIBUTES && shareError != ERROR_FILE_NOT_FOUND &&
                shareError != ERROR_PATH_NOT_FOUND && shareError != 0xDEADBEEF,
            "a file on a server that cannot be reached: another error, got " +
                std::to_string(shareError));

    const UINT fixed = GetDriveTypeW(L"C:\\");
    CONFORM(fixed == DRIVE_FIXED, "C:\\ is a fixed drive, got " + std::to_string(fixed));
    const WCHAR noDriveRoot[] = {kNoDrive[0], L':', L'\\', L'\0'};
    const UINT none = GetDriveTypeW(noDriveRoot);
    CONFORM(none == DRIVE_NO_ROOT_DIR,
            Text(noDriveRoot, 4) + " has no drive, got " + std::to_string(none));

    const UINT quiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    const UINT before = SetErrorMode(quiet);
    const UINT set = SetErrorMode(before);
    CONFORM(set == quiet, "SetErrorMode answers the mode set before, got " + std::to_string(set));
}

// The size first, then the text: set names in any letter case are expanded,
// and the text between two percent signs that is no set name stays as it is
// written.
void EnvironmentCases()
{
    const struct {
        int line;
        LPCWSTR source;
        LPCWSTR expanded;
    } cases[] = {
        {__LINE__, L"%SystemDrive%\\other\\Deriza.exe", L"C:\\other\\Deriza.exe"},
        {__LINE__, L"%systemdrive%", L"C:"},
        {__LINE__, L"\"%SystemDrive%\\a b.exe\" /x", L"\"C:\\a b.exe\" /x"},
        {__LINE__, L"%HazeConformanceUnset%\\x.exe", L"%HazeConformanceUnset%\\x.exe"},
        // " of " is taken for a name, and the text after its closing sign
        // is read afresh.
        {__LINE__, L"50% of %SystemDrive%", L"50% of %SystemDrive%"},
        {__LINE__, L"%HazeConformanceUnset%%SystemDrive%", L"%HazeConformanceUnset%C:"},
        {__LINE__, L"no percent sign", L"no percent sign"},
        {__LINE__, L"", L""},
    };
    for (const auto& c : cases) {
        const std::string what = "\"" + Text(c.source, lstrlenW(c.source)) + "\"";
        const DWORD wanted = static_cast<DWORD>(lstrlenW(c.expanded) + 1);
        const DWORD needed = ExpandEnvironmentStringsW(c.source, nullptr, 0);
        CONFORM_AT(c.line, needed == wanted,
                   what + ": no buffer: the size with the terminator, " + std::to_string(wanted) +
                       ", got " + std::to_string(needed));
        std::vector<WCHAR> exact(wanted + 1, kSentinel);
        const DWORD written = ExpandEnvironmentStringsW(c.source, exact.data(), wanted);
        CONFORM_AT(c.line, written == wanted,
                   what + ": a buffer of that size: the same count, got " +
                       std::to_string(written));
        CONFORM_AT(c.line, SameText(exact.data(), c.expanded),
                   what + ": expanded, got " + Text(exact.data(), exact.size()));
        CONFORM_AT(c.line, exact[wanted] == kSentinel,
                   what + ": a buffer of that size: nothing written after it");
        if (wanted > 1) {
            std::vector<WCHAR> small(wanted, kSentinel);
            const DWORD answer = ExpandEnvironmentStringsW(c.source, small.data(), wanted - 1);
            CONFORM_AT(c.line, answer == wanted,
                       what + ": a buffer one too small: the size needed, got " +
                           std::to_string(answer));
            CONFORM_AT(c.line, small[wanted - 1] == kSentinel,
                       what + ": a buffer one too small: nothing written after it");
        }
    }
}

struct Seen {
    HWND first;
    HWND second;
    std::vector<HWND> order;
};

BOOL CALLBACK CollectOrder(HWND hwnd, LPARAM parameter)
{
    Seen* seen = reinterpret_cast<Seen*>(parameter);
    if (hwnd == seen->first || hwnd == seen->second)
        seen->order.push_back(hwnd);
    return TRUE;
}

void EnumerationCases()
{
    CONFORM(Register(kOrderClass, OrderProc), "registering the order class");
    CONFORM(FindWindowW(kOrderClass, nullptr) == nullptr, "no window of the class: null");
    Seen seen = {};
    seen.first = CreateWindowExW(0, kOrderClass, L"first", WS_POPUP, 0, 0, 40, 40, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    seen.second = CreateWindowExW(0, kOrderClass, L"second", WS_POPUP, 0, 0, 40, 40, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    CONFORM(seen.first != nullptr && seen.second != nullptr, "creating two windows of a class");

    CONFORM(EnumWindows(CollectOrder, reinterpret_cast<LPARAM>(&seen)), "EnumWindows: true");
    CONFORM(seen.order.size() == 2 && seen.order[0] == seen.second,
            "EnumWindows meets the later window first");
    CONFORM(FindWindowW(kOrderClass, nullptr) == seen.second,
            "FindWindowW finds the window that EnumWindows meets first");
    (void)DestroyWindow(seen.second);
    CONFORM(FindWindowW(kOrderClass, nullptr) == seen.first,
            "FindWindowW after the later one has gone: the earlier one");
    (void)DestroyWindow(seen.first);
}

DWORD WINAPI NoteOwnThreadId(LPVOID parameter)
{
    *static_cast<DWORD*>(parameter) = GetCurrentThreadId();
    return 0;
}

// Each thread has an id of its own: the one that CreateThread gave for it.
void ThreadIdCases()
{
    const DWORD kNoId = 0xBDBDBDBD;
    DWORD given[2] = {kNoId, kNoId};
    DWORD seen[2] = {kNoId, kNoId};
    for (int i = 0; i < 2; ++i) {
        const HANDLE thread = CreateThread(nullptr, 0, NoteOwnThreadId, &seen[i], 0, &given[i]);
        CONFORM(thread != nullptr, "a thread started");
        if (thread == nullptr)
            return;
        CONFORM(WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0, "the thread ended");
        (void)CloseHandle(thread);
        CONFORM(given[i] == seen[i], "thread " + std::to_string(i) + ": the id given, " +
                                         std::to_string(given[i]) + ", is the one it has, " +
                                         std::to_string(seen[i]));
        CONFORM(given[i] != GetCurrentThreadId(), "another id than the starter's");
    }
    CONFORM(given[0] != given[1], "two threads, two ids");
}

// The desktop window a shell registers. A program with no shell registered
// (Wine's explorer registers none) may register its own window, once; the
// registration lapses with the window.
void ShellWindowCases()
{
    CONFORM(GetShellWindow() == nullptr, "no shell has registered its desktop window");
    const HWND first = CreateWindowExW(0, kOrderClass, L"desktop", WS_POPUP, 0, 0, 40, 40,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HWND second = CreateWindowExW(0, kOrderClass, L"other", WS_POPUP, 0, 0, 40, 40,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    CONFORM(first != nullptr && second != nullptr, "creating two windows");
    CONFORM(SetShellWindow(first), "SetShellWindow with none registered: true");
    CONFORM(GetShellWindow() == first, "GetShellWindow answers the registered window");
    CONFORM(!SetShellWindow(second), "SetShellWindow while another is registered: false");
    CONFORM(GetShellWindow() == first, "the refused window did not take its place");
    (void)DestroyWindow(first);
    CONFORM(GetShellWindow() == nullptr, "GetShellWindow after the window has gone: null");
    (void)DestroyWindow(second);
}

// A minimised window is brought back as a later start of the settings
// program brings its dialog.
void MinimisedWindowCases(HWND window)
{
    CONFORM(!IsIconic(window), "a window not yet shown: not minimised");
    (void)ShowWindow(window, SW_SHOWMINNOACTIVE);
    CONFORM(IsIconic(window), "after SW_SHOWMINNOACTIVE: minimised");
    CONFORM(IsWindowVisible(window), "a minimised window stays visible");
    (void)ShowWindow(window, SW_RESTORE);
    CONFORM(!IsIconic(window), "after SW_RESTORE: not minimised");
    CONFORM(SetForegroundWindow(window), "SetForegroundWindow of the own window: true");
    CONFORM(!IsIconic(nullptr), "IsIconic of no window: false");
}

}  // namespace

void RunWindowConformance()
{
    CONFORM(Register(kParentClass, ParentProc), "registering the parent class");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    CONFORM(InitCommonControlsEx(&controls), "InitCommonControlsEx: true");
    const HWND parent =
        CreateWindowExW(0, kParentClass, L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 120, nullptr,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    CONFORM(parent != nullptr, "creating the parent window");

    LabelCases(parent);
    CheckBoxCases(parent);
    TrackbarCases(parent);
    MinimisedWindowCases(parent);
    (void)DestroyWindow(parent);

    CurrentDirectoryCases();
    ModuleFileNameCases();
    LongPathNameCases();
    FileAttributeCases();
    LookUpFailureCases();
    EnvironmentCases();
    EnumerationCases();
    ThreadIdCases();
    ShellWindowCases();
}
