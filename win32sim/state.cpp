#include "state.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include <locale.h>
#include <wctype.h>

namespace sim::detail {

namespace {
std::atomic<int> gAllocationCountdown{0};
std::atomic<int> gRegistryCountdown{0};
// Not part of the state that Reset renews.
void (*gProcessStart)() = nullptr;

// Counts one use down; true for the use that brings it from 1 to 0.
bool TakeFault(std::atomic<int>& countdown)
{
    int current = countdown.load();
    while (current > 0) {
        if (countdown.compare_exchange_weak(current, current - 1))
            return current == 1;
    }
    return false;
}

// The live blocks of the process heap, kept over Reset: a test counts what an
// operation left.
std::mutex& HeapMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<void*>& HeapBlocks()
{
    static std::unordered_set<void*> blocks;
    return blocks;
}

// Both constructed on first use, so that calls made during static
// initialisation (the system version is captured before main) find them ready.
std::recursive_mutex& StateMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

State& GetState()
{
    static State state;
    return state;
}
}  // namespace

// The host's Unicode case table, whatever locale the test runs in.
char16_t Upper(char16_t c)
{
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (unicode == nullptr)
        Unsupported("upper case without the host's C.UTF-8 locale");
    const wint_t upper = towupper_l(static_cast<wint_t>(c), unicode);
    // A capital outside the first plane cannot stand in one unit; Windows keeps those.
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

bool NoCaseLess::operator()(const std::u16string& a, const std::u16string& b) const
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Upper(a[i]) != Upper(b[i]))
            return Upper(a[i]) < Upper(b[i]);
    }
    return a.size() < b.size();
}

const std::u16string kButtonClass = u"Button";
const std::u16string kStaticClass = u"Static";
const std::u16string kTrackbarClass = u"msctls_trackbar32";

bool SameName(const std::u16string& a, const std::u16string& b)
{
    return !NoCaseLess()(a, b) && !NoCaseLess()(b, a);
}

LockedState::LockedState() : lock_(StateMutex()), state_(GetState()) {}

bool Enter(const char* name)
{
    void (*hook)(const char*) = nullptr;
    bool fail = false;
    {
        const LockedState state;
        state->callLog.push_back(name);
        hook = state->onCall;
        auto failing = state->failingCalls.find(name);
        if (failing != state->failingCalls.end()) {
            if (failing->second > 0)
                --failing->second;
            else
                fail = true;
        }
    }
    if (hook != nullptr)
        hook(name);
    return fail;
}

void Unsupported(const char* what)
{
    std::fprintf(stderr, "win32sim: not implemented: %s\n", what);
    std::abort();
}

void UnmodelledMessage(const char* call, HWND hwnd, UINT message)
{
    std::string className = "?";
    {
        const LockedState state;
        if (const Window* window = FindWindowEntry(hwnd))
            className = sim::Narrow(window->className);
    }
    std::fprintf(stderr,
                 "win32sim: not implemented: %s with message 0x%04X to a window of class %s\n",
                 call, message, className.c_str());
    std::abort();
}

std::u16string ToU16(LPCWSTR text)
{
    if (text == nullptr)
        return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

bool TakeAllocationFault()
{
    return TakeFault(gAllocationCountdown);
}

bool TakeRegistryFault()
{
    return TakeFault(gRegistryCountdown);
}

// The start is the program's own business, before anything that a case looks
// at: its calls leave the call log as it was.
void StartProcess()
{
    if (gProcessStart == nullptr)
        return;
    std::size_t logged = 0;
    {
        const LockedState state;
        logged = state->callLog.size();
    }
    gProcessStart();
    const LockedState state;
    state->callLog.resize(logged);
}

}  // namespace sim::detail

namespace sim {

using namespace detail;

void Reset()
{
    {
        const LockedState state;
        static_cast<State&>(state) = State();
        ResetOtherPrograms();
        ResetTickCount();
        gAllocationCountdown = 0;
        gRegistryCountdown = 0;
    }
    StartProcess();
}

void ClearCallLog()
{
    const LockedState state;
    state->callLog.clear();
}

std::vector<std::string> CallLog()
{
    const LockedState state;
    return state->callLog;
}

void FailCall(const std::string& name, int skip)
{
    const LockedState state;
    state->failingCalls[name] = skip;
}

void OnCall(void (*hook)(const char* name))
{
    const LockedState state;
    state->onCall = hook;
}

void FailAllocation(int nth)
{
    gAllocationCountdown = nth;
}

void FailRegistryCall(int nth)
{
    gRegistryCountdown = nth;
}

bool FaultPending()
{
    return gAllocationCountdown.load() > 0 || gRegistryCountdown.load() > 0;
}

int LiveHeapBlocks()
{
    const std::lock_guard<std::mutex> lock(HeapMutex());
    return static_cast<int>(HeapBlocks().size());
}

void HideLayeredAttributes()
{
    {
        const LockedState state;
        state->layeredHidden = true;
    }
    StartProcess();
}

void OnProcessStart(void (*hook)())
{
    gProcessStart = hook;
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Narrow(LPCWSTR text)
{
    return Narrow(ToU16(text));
}

}  // namespace sim

namespace {
// A handle of its own, so that a call on another heap is caught.
const HANDLE kProcessHeap = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x4EA9));
}  // namespace

// The process heap holds the programs' text buffers; FailAllocation makes one
// allocation answer null, as HeapAlloc does without HEAP_GENERATE_EXCEPTIONS.
// Freeing a block that the heap never gave, or freeing it twice, stops the test.
HANDLE WINAPI GetProcessHeap()
{
    return kProcessHeap;
}

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    if (heap != kProcessHeap || (flags & ~HEAP_ZERO_MEMORY) != 0)
        sim::detail::Unsupported("HeapAlloc other than of the process heap, with other flags");
    if (sim::detail::TakeAllocationFault())
        return nullptr;
    // At least one byte, so that every block has an address of its own.
    void* const block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr)
        sim::detail::Unsupported("HeapAlloc beyond the host's memory");
    // What a new block holds is not to be relied on unless it is asked to be
    // zero: here 0xBD bytes, which never pass for a text.
    std::memset(block, (flags & HEAP_ZERO_MEMORY) != 0 ? 0 : 0xBD, bytes);
    const std::lock_guard<std::mutex> lock(sim::detail::HeapMutex());
    (void)sim::detail::HeapBlocks().insert(block);
    return block;
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block)
{
    if (heap != kProcessHeap || flags != 0)
        sim::detail::Unsupported("HeapFree other than of the process heap without flags");
    if (block == nullptr)
        return TRUE;
    {
        const std::lock_guard<std::mutex> lock(sim::detail::HeapMutex());
        if (sim::detail::HeapBlocks().erase(block) == 0)
            sim::detail::Unsupported("HeapFree of a block that is not live");
    }
    std::free(block);
    return TRUE;
}
