// uidrive: drives Corvane's windows from another process, for end-to-end tests.
//
// One command per run. Results go to stdout as tab-separated lines, errors to
// stderr. Exit status: 0 done, 1 a window or control was missing or a check or
// wait failed, 2 the command line was wrong. "uidrive help" lists the commands.
//
// Built with mingw-w64 (x86 and x64) and with Winelib, so it sticks to the "A"
// APIs and prints through the C library rather than the console API. With
// --wide it reads and writes texts as wide characters, as the user sees them,
// and takes and prints them as UTF-8.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"

#if !defined(__WINE__)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// --- how the application lays out its windows -------------------------------
constexpr const char* kDialogClass = "#32770";
constexpr const char* kMainTitle = "Corvane";
constexpr int kTabStripId = IDC_TABSTRIP;
constexpr int kFirstPageId = IDC_PAGE_BASE;  // page N is the main window's child IDC_PAGE_BASE + N

constexpr DWORD kPollMs = 20;
constexpr DWORD kAnswerMs = 5000;      // longer than this to answer a message counts as hung
constexpr DWORD kClickWaitMs = 2000;   // a click handler still busy after this is left running
constexpr size_t kMaxText = 1 << 20;

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Thrown by anything that ends the command; main() prints it.
struct Failure {
    int code;
    std::string message;
};

std::string FormatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int size = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(size > 0 ? size : 0, '\0');
    if (size > 0) vsnprintf(&text[0], text.size() + 1, fmt, args);
    return text;
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    return text;
}

[[noreturn]] void Fail(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Failure failure{kExitFailed, FormatV(fmt, args)};
    va_end(args);
    throw failure;
}

[[noreturn]] void UsageError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Failure failure{kExitUsage, FormatV(fmt, args)};
    va_end(args);
    throw failure;
}

// --- output -------------------------------------------------------------------

// Keeps every value on one line; backslashes stay as they are so paths read naturally.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// Written out only when the command succeeds, so a failure never leaves half a listing.
std::string g_output;

void PrintLine(const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) g_output += (i ? "\t" : "") + fields[i];
    g_output += '\n';
}

std::string Hex(HWND hwnd) {
    return Format("0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
}

std::string Number(long long value) { return Format("%lld", value); }

std::string RectFields(const RECT& r) {
    return Format("%ld\t%ld\t%ld\t%ld", static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
}

// --- arguments ----------------------------------------------------------------

using Args = std::vector<const char*>;

long ParseNumber(const char* text, const char* what) {
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 0);
    if (!*text || *end || errno) UsageError("%s must be a number, not '%s'", what, text);
    return value;
}

int ParseIndex(const char* text, const char* what) {
    long value = ParseNumber(text, what);
    if (value < 0 || value > 0x7fffffff) UsageError("%s must be 0 or more, not '%s'", what, text);
    return static_cast<int>(value);
}

// --- wide text ------------------------------------------------------------------

// --wide: texts go to and come from the windows as wide characters.
bool g_wide = false;

using WideText = std::basic_string<WCHAR>;

std::string Utf8(const WCHAR* text, size_t length) {
    if (!length) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], size, nullptr, nullptr);
    return out;
}

WideText Wide(const char* text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    WideText out(size > 0 ? size : 1, 0);
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], size);
    out.resize(out.size() - 1);
    return out;
}

// --- messages -------------------------------------------------------------------

DWORD g_answerMs = kAnswerMs;

// SendMessage with a deadline, so a hung application fails the command instead of hanging it.
bool TrySend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    DWORD_PTR answer = 0;
    BOOL sent = g_wide ? SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, g_answerMs, &answer)
                       : SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, g_answerMs, &answer);
    if (!sent) return false;
    *result = static_cast<LRESULT>(answer);
    return true;
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    LRESULT result = 0;
    if (TrySend(hwnd, message, wParam, lParam, &result)) return result;
    DWORD error = GetLastError();
    if (error == ERROR_TIMEOUT)
        Fail("window %s did not answer message 0x%04x within %lu ms: the application is busy or hung",
             Hex(hwnd).c_str(), message, static_cast<unsigned long>(g_answerMs));
    Fail("window %s did not take message 0x%04x (error %lu)", Hex(hwnd).c_str(), message,
         static_cast<unsigned long>(error));
}

// WM_GETTEXT is marshalled between processes; GetWindowText would not ask the control.
std::string WindowText(HWND hwnd) {
    size_t length = static_cast<size_t>(Send(hwnd, WM_GETTEXTLENGTH));
    if (g_wide) {
        WideText text(length + 1, 0);
        size_t copied = static_cast<size_t>(Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
        return Utf8(text.data(), std::min(copied, length));
    }
    std::string text(length + 1, '\0');
    size_t copied = static_cast<size_t>(Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
    text.resize(std::min(copied, length));
    return text;
}

std::string ClassName(HWND hwnd) {
    char name[256] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

RECT ScreenRect(HWND hwnd) {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return r;
}

// --- memory in the application's process -----------------------------------------

// Common-control messages carry pointers that are not marshalled between
// processes, so their structures and buffers must live in the control's process.
class RemoteMemory {
public:
    RemoteMemory(HWND owner, size_t size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(owner, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                               FALSE, pid);
        if (!process_) Fail("cannot open process %lu (error %lu)", static_cast<unsigned long>(pid),
                            static_cast<unsigned long>(GetLastError()));
        // The structures hold pointers, so both sides must agree on their size.
        BOOL mine = FALSE, theirs = FALSE;
        if (IsWow64Process(GetCurrentProcess(), &mine) && IsWow64Process(process_, &theirs) && mine != theirs) {
            CloseHandle(process_);
            Fail("uidrive and process %lu differ in bitness; use the matching build", static_cast<unsigned long>(pid));
        }
        base_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!base_) {
            DWORD error = GetLastError();
            CloseHandle(process_);
            Fail("cannot allocate memory in process %lu (error %lu)", static_cast<unsigned long>(pid),
                 static_cast<unsigned long>(error));
        }
    }
    ~RemoteMemory() {
        VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
        CloseHandle(process_);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    char* At(size_t offset) const { return base_ + offset; }
    LPARAM Param(size_t offset = 0) const { return reinterpret_cast<LPARAM>(At(offset)); }

    template <class T> void Put(size_t offset, const T& value) {
        if (!WriteProcessMemory(process_, At(offset), &value, sizeof value, nullptr))
            Fail("cannot write to the application's memory (error %lu)", static_cast<unsigned long>(GetLastError()));
    }
    template <class T> T Get(size_t offset) const {
        T value = {};
        if (!ReadProcessMemory(process_, At(offset), &value, sizeof value, nullptr))
            Fail("cannot read the application's memory (error %lu)", static_cast<unsigned long>(GetLastError()));
        return value;
    }

    // A NUL-terminated string anywhere in the process, read a page at a time
    // so that the read never runs into an unmapped page.
    std::string String(const char* where, size_t limit) const {
        std::string text;
        char chunk[4096];
        while (text.size() < limit) {
            uintptr_t address = reinterpret_cast<uintptr_t>(where) + text.size();
            size_t size = std::min<size_t>(sizeof chunk - address % sizeof chunk, limit - text.size());
            SIZE_T got = 0;
            if (!ReadProcessMemory(process_, reinterpret_cast<const void*>(address), chunk, size, &got) || !got) break;
            const char* end = static_cast<const char*>(memchr(chunk, '\0', got));
            text.append(chunk, end ? end - chunk : got);
            if (end) break;
        }
        return text;
    }

    // The same for a string of wide characters, given as UTF-8.
    std::string WideString(const char* where, size_t limit) const {
        WideText text;
        WCHAR chunk[2048];
        while (text.size() < limit) {
            uintptr_t address = reinterpret_cast<uintptr_t>(where) + text.size() * sizeof(WCHAR);
            size_t size = std::min<size_t>(sizeof chunk - address % sizeof chunk, (limit - text.size()) * sizeof(WCHAR));
            SIZE_T got = 0;
            if (!ReadProcessMemory(process_, reinterpret_cast<const void*>(address), chunk, size, &got) ||
                got < sizeof(WCHAR))
                break;
            size_t count = got / sizeof(WCHAR);
            const WCHAR* end = std::find(chunk, chunk + count, WCHAR(0));
            text.append(chunk, static_cast<size_t>(end - chunk));
            if (end != chunk + count) break;
        }
        return Utf8(text.data(), text.size());
    }

private:
    HANDLE process_ = nullptr;
    char* base_ = nullptr;
};

// A structure followed by a text buffer in a control's process, reused for
// every read from that control and grown when a text fills the buffer.
class RemoteText {
public:
    // Fills in and sends the structure at offset 0, pointing it at `buffer`
    // with room for `capacity` characters (wide ones with --wide); returns
    // where the control left the text.
    using Ask = std::function<const char*(RemoteMemory& memory, char* buffer, int capacity)>;

    RemoteText(HWND control, size_t structSize) : control_(control), head_(structSize) {}

    std::string Read(const Ask& ask) {
        const size_t unit = g_wide ? sizeof(WCHAR) : 1;
        for (;;) {
            if (!memory_) memory_.reset(new RemoteMemory(control_, head_ + capacity_ * unit));
            char* buffer = memory_->At(head_);
            memory_->Put(head_, WCHAR(0));
            const char* where = ask(*memory_, buffer, static_cast<int>(capacity_));
            // Some controls point the structure at their own copy instead of filling the buffer.
            if (where && where != buffer)
                return g_wide ? memory_->WideString(where, kMaxText) : memory_->String(where, kMaxText);
            if (g_wide) {
                std::string text = memory_->WideString(buffer, capacity_);
                if (Wide(text.c_str()).size() + 1 < capacity_ || capacity_ >= kMaxText) return text;
                capacity_ *= 8;
                memory_.reset();
                continue;
            }
            std::string text = memory_->String(buffer, capacity_);
            if (text.size() + 1 < capacity_ || capacity_ >= kMaxText) return text;
            capacity_ *= 8;
            memory_.reset();
        }
    }

private:
    HWND control_;
    size_t head_;
    size_t capacity_ = 512;
    std::unique_ptr<RemoteMemory> memory_;
};

// An item rectangle (LVM_GETITEMRECT, TCM_GETITEMRECT) in the control's client
// coordinates; `left` carries the message's in-parameter. False when there is no such item.
bool ItemRect(HWND control, UINT message, int index, LONG left, RECT* out) {
    RemoteMemory memory(control, sizeof(RECT));
    RECT rect = {};
    rect.left = left;
    memory.Put(0, rect);
    if (!Send(control, message, index, memory.Param())) return false;
    *out = memory.Get<RECT>(0);
    return true;
}

RECT ToScreen(HWND control, RECT rect) {
    MapWindowPoints(control, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// --- finding windows -------------------------------------------------------------

HWND FindMain() {
    // A message box captioned like the application is a "#32770" too: the main
    // window is the one with the tab strip (or, while it starts, the first one).
    HWND first = FindWindowA(kDialogClass, kMainTitle);
    for (HWND hwnd = first; hwnd; hwnd = FindWindowExA(nullptr, hwnd, kDialogClass, kMainTitle))
        if (GetDlgItem(hwnd, kTabStripId)) return hwnd;
    return first;
}

// Any dialog but a main window, even one of a second instance.
HWND FindDialog(const std::string& title) {
    HWND main = FindMain();
    for (HWND hwnd = FindWindowExA(nullptr, nullptr, kDialogClass, title.c_str()); hwnd;
         hwnd = FindWindowExA(nullptr, hwnd, kDialogClass, title.c_str()))
        if (hwnd != main && !GetDlgItem(hwnd, kTabStripId)) return hwnd;
    return nullptr;
}

// A PAGE argument: where controls are looked up by id.
struct Target {
    enum Kind { kMain, kPage, kDialog, kHandle } kind = kMain;
    int page = 0;
    std::string title;
    HWND handle = nullptr;
    std::vector<int> children;  // "PAGE/ID/ID...": a child of a child
    std::string name;  // for messages
};

Target MainTarget() {
    Target target;
    target.name = "main window";
    return target;
}

Target ParseTarget(const char* text);

// "PAGE/ID..." names a window inside a page by its chain of child ids, such as
// a script tab's editor host "5/1133".
Target ParseTargetPath(const char* text) {
    const char* slash = strchr(text, '/');
    std::string head(text, slash ? static_cast<size_t>(slash - text) : strlen(text));
    Target target = ParseTarget(head.c_str());
    while (slash) {
        const char* next = strchr(slash + 1, '/');
        std::string id(slash + 1, next ? static_cast<size_t>(next - slash - 1) : strlen(slash + 1));
        target.children.push_back(static_cast<int>(ParseNumber(id.c_str(), "ID")));
        slash = next;
    }
    if (!target.children.empty()) target.name = Format("window %s", text);
    return target;
}

Target ParseTarget(const char* text) {
    if (strchr(text, '/') && strncmp(text, "dialog:", 7) != 0) return ParseTargetPath(text);
    Target target;
    if (!strcmp(text, "main")) return MainTarget();
    if (!strncmp(text, "dialog:", 7)) {
        target.kind = Target::kDialog;
        target.title = text + 7;
        if (target.title.empty()) UsageError("dialog: needs a title");
        target.name = Format("dialog '%s'", target.title.c_str());
    } else if (!strncmp(text, "hwnd:", 5)) {
        char* end = nullptr;
        unsigned long long value = strtoull(text + 5, &end, 16);
        if (!text[5] || *end) UsageError("bad window handle '%s'", text);
        target.kind = Target::kHandle;
        target.handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
        target.name = Format("window %s", text + 5);
    } else {
        char* end = nullptr;
        long page = strtol(text, &end, 10);
        if (!*text || *end || page < 0 || page > 0xffff)
            UsageError("PAGE must be main, a page number, dialog:TITLE or hwnd:HEX, not '%s'", text);
        target.kind = Target::kPage;
        target.page = static_cast<int>(page);
        target.name = Format("page %d", target.page);
    }
    return target;
}

HWND ResolveTop(const Target& target);

HWND Resolve(const Target& target) {
    HWND window = ResolveTop(target);
    for (int id : target.children) window = window ? GetDlgItem(window, id) : nullptr;
    return window;
}

HWND ResolveTop(const Target& target) {
    switch (target.kind) {
    case Target::kMain: return FindMain();
    case Target::kPage: {
        HWND main = FindMain();
        return main ? GetDlgItem(main, kFirstPageId + target.page) : nullptr;
    }
    case Target::kDialog: return FindDialog(target.title);
    case Target::kHandle: return IsWindow(target.handle) ? target.handle : nullptr;
    }
    return nullptr;
}

HWND ResolveControl(const Target& target, int id) {
    HWND parent = Resolve(target);
    return parent ? GetDlgItem(parent, id) : nullptr;
}

HWND Need(const Target& target) {
    HWND hwnd = Resolve(target);
    if (!hwnd) Fail("%s not found", target.name.c_str());
    return hwnd;
}

HWND NeedControl(const Target& target, int id) {
    HWND control = GetDlgItem(Need(target), id);
    if (!control) Fail("control %d not found in %s", id, target.name.c_str());
    return control;
}

// The control named by args[0] (PAGE) and args[1] (ID).
HWND NeedControl(const Args& args) {
    return NeedControl(ParseTarget(args[0]), static_cast<int>(ParseNumber(args[1], "ID")));
}

HWND NeedTabStrip() {
    HWND tabs = GetDlgItem(Need(MainTarget()), kTabStripId);
    if (!tabs) Fail("tab strip %d not found in the main window", kTabStripId);
    return tabs;
}

HWND NeedListView(const Args& args) {
    HWND list = NeedControl(args);
    if (ClassName(list) != WC_LISTVIEWA) Fail("control %s is of class %s, not a list view", args[1], ClassName(list).c_str());
    return list;
}

int RowCount(HWND list) { return static_cast<int>(Send(list, LVM_GETITEMCOUNT)); }

void NeedRow(HWND list, int row) {
    int count = RowCount(list);
    if (row >= count) Fail("row %d does not exist; the list has %d", row, count);
}

// --- list and tab reads -------------------------------------------------------------

std::string ListCell(RemoteText& remote, HWND list, int row, int column) {
    return remote.Read([&](RemoteMemory& memory, char* buffer, int capacity) -> const char* {
        if (g_wide) {
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = reinterpret_cast<WCHAR*>(buffer);
            item.cchTextMax = capacity;
            memory.Put(0, item);
            Send(list, LVM_GETITEMTEXTW, row, memory.Param());
            return reinterpret_cast<const char*>(memory.Get<LVITEMW>(0).pszText);
        }
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = capacity;
        memory.Put(0, item);
        Send(list, LVM_GETITEMTEXTA, row, memory.Param());
        return memory.Get<LVITEMA>(0).pszText;
    });
}

std::string TabText(RemoteText& remote, HWND tabs, int index) {
    return remote.Read([&](RemoteMemory& memory, char* buffer, int capacity) -> const char* {
        if (g_wide) {
            TCITEMW item = {};
            item.mask = TCIF_TEXT;
            item.pszText = reinterpret_cast<WCHAR*>(buffer);
            item.cchTextMax = capacity;
            memory.Put(0, item);
            if (!Send(tabs, TCM_GETITEMW, index, memory.Param())) Fail("cannot read tab %d", index);
            return reinterpret_cast<const char*>(memory.Get<TCITEMW>(0).pszText);
        }
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = capacity;
        memory.Put(0, item);
        if (!Send(tabs, TCM_GETITEMA, index, memory.Param())) Fail("cannot read tab %d", index);
        return memory.Get<TCITEMA>(0).pszText;
    });
}

int ColumnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(Send(list, LVM_GETHEADER));
    int count = header ? static_cast<int>(Send(header, HDM_GETITEMCOUNT)) : 0;
    return std::max(count, 1);  // views other than report have just the item text
}

int CurrentTab(HWND tabs) { return static_cast<int>(Send(tabs, TCM_GETCURSEL)); }

// --- clicks ------------------------------------------------------------------------

// BM_CLICK as a user's click. Returns false when the handler was still busy
// (say, in a message box it opened) after waitMs; 0 means do not wait at all.
bool ClickButton(HWND button, DWORD waitMs) {
    if (!IsWindowVisible(button)) Fail("control %d is hidden", GetDlgCtrlID(button));
    if (!IsWindowEnabled(button)) Fail("control %d is disabled", GetDlgCtrlID(button));
    if (!waitMs) {
        if (!SendNotifyMessageA(button, BM_CLICK, 0, 0))
            Fail("cannot click control %d (error %lu)", GetDlgCtrlID(button), static_cast<unsigned long>(GetLastError()));
        return false;
    }
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, waitMs, &result)) return true;
    DWORD error = GetLastError();
    if (error == ERROR_TIMEOUT || error == 0) return false;
    if (!IsWindow(button)) return true;  // the click closed its own window
    Fail("cannot click control %d (error %lu)", GetDlgCtrlID(button), static_cast<unsigned long>(error));
}

// The mouse messages of a click on the item: the strip asks its parent
// (TCN_SELCHANGING, which may refuse) and tells it (TCN_SELCHANGE) itself.
// False when the item is scrolled out of view.
bool PressTab(HWND tabs, int index) {
    RECT rect = {}, client = {};
    GetClientRect(tabs, &client);
    if (!ItemRect(tabs, TCM_GETITEMRECT, index, 0, &rect)) return false;
    POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    if (!PtInRect(&client, middle)) return false;
    Send(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    Send(tabs, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
    return true;
}

// The last resort: select the tab and tell the parent as the strip would.
// Windows passes this WM_NOTIFY through unchanged; Wine refuses it between processes.
void NotifyTabChange(HWND tabs, int index) {
    HWND parent = GetParent(tabs);
    RemoteMemory memory(tabs, sizeof(NMHDR));
    NMHDR header = {};
    header.hwndFrom = tabs;
    header.idFrom = kTabStripId;
    header.code = TCN_SELCHANGING;
    memory.Put(0, header);
    LRESULT refused = TRUE;
    if (!TrySend(parent, WM_NOTIFY, kTabStripId, memory.Param(), &refused) || refused) return;
    Send(tabs, TCM_SETCURSEL, index);
    header.code = TCN_SELCHANGE;
    memory.Put(0, header);
    Send(parent, WM_NOTIFY, kTabStripId, memory.Param());
}

// --- commands ----------------------------------------------------------------------

int CmdFind(const Args&) {
    HWND main = Need(MainTarget());
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    HWND tabs = GetDlgItem(main, kTabStripId);
    PrintLine({"hwnd", Hex(main)});
    PrintLine({"pid", Number(pid)});
    PrintLine({"rect", RectFields(ScreenRect(main))});
    PrintLine({"tab", Number(tabs ? CurrentTab(tabs) : -1)});
    return kExitOk;
}

int CmdControls(const Args& args) {
    HWND parent = Need(ParseTarget(args[0]));
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        PrintLine({Number(GetDlgCtrlID(child)), ClassName(child), Escape(WindowText(child)),
                   RectFields(ScreenRect(child)), Number(IsWindowVisible(child) ? 1 : 0),
                   Number(IsWindowEnabled(child) ? 1 : 0)});
    }
    return kExitOk;
}

int CmdWindows(const Args&) {
    // Dialogs (message boxes included) from anyone, and everything of the application's.
    DWORD appPid = 0;
    if (HWND main = FindMain()) GetWindowThreadProcessId(main, &appPid);
    for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        std::string cls = ClassName(hwnd);
        if (cls != kDialogClass && (!appPid || pid != appPid)) continue;
        char title[512] = "";
        GetWindowTextA(hwnd, title, sizeof title);
        PrintLine({Hex(hwnd), Number(pid), cls, Escape(title), RectFields(ScreenRect(hwnd)),
                   Number(IsWindowVisible(hwnd) ? 1 : 0)});
    }
    return kExitOk;
}

int CmdGetText(const Args& args) {
    g_output += WindowText(NeedControl(args)) + "\n";
    return kExitOk;
}

// Round trips of a text read, for measuring how responsive the window is while
// it works (a user would feel these as the delay of a click).
int CmdLatency(const Args& args) {
    int count = static_cast<int>(ParseIndex(args[2], "COUNT"));
    int pauseMs = args.size() > 3 ? static_cast<int>(ParseIndex(args[3], "PAUSE_MS")) : 20;
    HWND control = NeedControl(args);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < count; i++) {
        LARGE_INTEGER before, after;
        QueryPerformanceCounter(&before);
        Send(control, WM_GETTEXTLENGTH);
        QueryPerformanceCounter(&after);
        char ms[32];
        snprintf(ms, sizeof ms, "%.2f", (after.QuadPart - before.QuadPart) * 1000.0 / frequency.QuadPart);
        PrintLine({ms});
        Sleep(pauseMs);
    }
    return kExitOk;
}

int CmdSetText(const Args& args) {
    HWND control = NeedControl(args);
    WideText wide = Wide(args[2]);
    LPARAM text = g_wide ? reinterpret_cast<LPARAM>(wide.c_str()) : reinterpret_cast<LPARAM>(args[2]);
    if (Send(control, WM_SETTEXT, 0, text) <= 0)
        Fail("control %s refused the text", args[1]);
    return kExitOk;
}

int CmdPaste(const Args& args) {
    HWND control = NeedControl(args);
    std::string text(ParseIndex(args[2], "COUNT"), args.size() > 3 && args[3][0] ? args[3][0] : 'x');
    LRESULT end = Send(control, WM_GETTEXTLENGTH);
    Send(control, EM_SETSEL, static_cast<WPARAM>(end), end);
    Send(control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    return kExitOk;
}

int CmdClick(const Args& args) {
    DWORD waitMs = args.size() > 2 ? ParseIndex(args[2], "WAIT_MS") : kClickWaitMs;
    HWND button = NeedControl(args);
    PrintLine({ClickButton(button, waitMs) ? "done" : "pending"});
    return kExitOk;
}

int CmdCheck(const Args& args) {
    int want = ParseIndex(args[2], "STATE");
    if (want > 1) UsageError("STATE must be 0 or 1");
    HWND box = NeedControl(args);
    if (Send(box, BM_GETCHECK) != want) ClickButton(box, kClickWaitMs);
    int now = static_cast<int>(Send(box, BM_GETCHECK));
    if (now != want) Fail("control %s is %d after the click, not %d", args[1], now, want);
    return kExitOk;
}

int CmdSelectTab(const Args& args) {
    int index = ParseIndex(args[0], "N");
    HWND tabs = NeedTabStrip();
    int count = static_cast<int>(Send(tabs, TCM_GETITEMCOUNT));
    if (index >= count) Fail("tab %d does not exist; the strip has %d", index, count);
    if (CurrentTab(tabs) != index && !PressTab(tabs, index)) {
        // TCM_SETCURFOCUS scrolls the item into view and notifies like a click, except
        // on button-style strips. (Wine's selects even when TCN_SELCHANGING refuses.)
        Send(tabs, TCM_SETCURFOCUS, index);
        if (CurrentTab(tabs) != index) NotifyTabChange(tabs, index);
    }
    int now = CurrentTab(tabs);
    if (now != index) Fail("tab %d was not selected; the current tab is %d", index, now);
    return kExitOk;
}

int CmdTabs(const Args&) {
    HWND tabs = NeedTabStrip();
    int count = static_cast<int>(Send(tabs, TCM_GETITEMCOUNT));
    RemoteText remote(tabs, std::max(sizeof(TCITEMA), sizeof(TCITEMW)));
    for (int i = 0; i < count; ++i) {
        RECT rect = {};
        ItemRect(tabs, TCM_GETITEMRECT, i, 0, &rect);
        PrintLine({Number(i), Escape(TabText(remote, tabs, i)), RectFields(ToScreen(tabs, rect))});
    }
    return kExitOk;
}

int CmdRows(const Args& args) {
    HWND list = NeedListView(args);
    int rows = RowCount(list);
    int columns = ColumnCount(list);
    PrintLine({"count", Number(rows)});
    RemoteText remote(list, std::max(sizeof(LVITEMA), sizeof(LVITEMW)));
    for (int row = 0; row < rows; ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column) cells.push_back(Escape(ListCell(remote, list, row, column)));
        PrintLine(cells);
    }
    return kExitOk;
}

int CmdRowRect(const Args& args) {
    // Unless the list selects full rows, a click only takes on the label.
    static const struct { const char* name; LONG code; } kParts[] = {
        {"bounds", LVIR_BOUNDS}, {"label", LVIR_LABEL}, {"icon", LVIR_ICON}, {"select", LVIR_SELECTBOUNDS}};
    std::string partName = args.size() > 3 ? args[3] : "bounds";
    const LONG* part = nullptr;
    for (const auto& p : kParts)
        if (partName == p.name) part = &p.code;
    if (!part) UsageError("PART must be bounds, label, icon or select, not '%s'", partName.c_str());
    int row = ParseIndex(args[2], "ROW");
    HWND list = NeedListView(args);
    NeedRow(list, row);
    RECT rect = {};
    if (!ItemRect(list, LVM_GETITEMRECT, row, *part, &rect)) Fail("no rectangle for row %d", row);
    PrintLine({RectFields(ToScreen(list, rect))});
    return kExitOk;
}

// A list view's check box is its state image: 1 clear, 2 ticked.
int CmdCheckedRows(const Args& args) {
    HWND list = NeedListView(args);
    int rows = RowCount(list);
    for (int row = 0; row < rows; ++row) {
        UINT state = static_cast<UINT>(Send(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
        if ((state >> 12) == 2) PrintLine({Number(row)});
    }
    return kExitOk;
}

int CmdCheckRow(const Args& args) {
    int row = ParseIndex(args[2], "ROW");
    long ticked = ParseNumber(args[3], "STATE");
    if (ticked != 0 && ticked != 1) UsageError("STATE must be 0 or 1");
    HWND list = NeedListView(args);
    NeedRow(list, row);
    RemoteMemory memory(list, sizeof(LVITEMA));
    LVITEMA item = {};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
    memory.Put(0, item);
    Send(list, LVM_SETITEMSTATE, row, memory.Param());
    return kExitOk;
}

int CmdSelectRow(const Args& args) {
    int row = ParseIndex(args[2], "ROW");
    HWND list = NeedListView(args);
    NeedRow(list, row);
    RemoteMemory memory(list, sizeof(LVITEMA));
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    memory.Put(0, item);
    Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), memory.Param());  // clear the old selection
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    memory.Put(0, item);
    Send(list, LVM_SETITEMSTATE, row, memory.Param());
    Send(list, LVM_ENSUREVISIBLE, row, FALSE);
    if (!(Send(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED)) Fail("row %d did not get selected", row);
    return kExitOk;
}

int CmdSelected(const Args& args) {
    HWND list = NeedListView(args);
    for (int row = -1; (row = static_cast<int>(Send(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
        PrintLine({Number(row)});
    return kExitOk;
}

int CmdScreenRect(const Args& args) {
    PrintLine({RectFields(ScreenRect(NeedControl(args)))});
    return kExitOk;
}

int CmdPostCommand(const Args& args) {
    Target target = ParseTarget(args[0]);
    int id = static_cast<int>(ParseNumber(args[1], "ID"));
    int code = args.size() > 2 ? static_cast<int>(ParseNumber(args[2], "CODE")) : 0;
    long times = args.size() > 3 ? ParseNumber(args[3], "TIMES") : 1;
    HWND window = Need(target);
    for (long i = 0; i < times; i++)
        if (!PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, code), 0))
            Fail("cannot post to %s (error %lu)", args[0], static_cast<unsigned long>(GetLastError()));
    return kExitOk;
}

// A message with number arguments, such as an editor control's SCI_ ones.
int CmdSend(const Args& args) {
    HWND control = NeedControl(args);
    UINT message = static_cast<UINT>(ParseNumber(args[2], "MSG"));
    WPARAM wParam = args.size() > 3 ? static_cast<WPARAM>(ParseNumber(args[3], "WPARAM")) : 0;
    LPARAM lParam = args.size() > 4 ? static_cast<LPARAM>(ParseNumber(args[4], "LPARAM")) : 0;
    PrintLine({Format("%lld", static_cast<long long>(Send(control, message, wParam, lParam)))});
    return kExitOk;
}

// Typing into a control: each byte of TEXT as a WM_CHAR, sent, so that all of
// them have been handled, in order, when the command ends.
int CmdType(const Args& args) {
    HWND control = NeedControl(args);
    if (g_wide) {
        for (WCHAR c : Wide(args[2])) Send(control, WM_CHAR, c, 1);
        return kExitOk;
    }
    for (const char* c = args[2]; *c; c++) Send(control, WM_CHAR, static_cast<unsigned char>(*c), 1);
    return kExitOk;
}

int CmdClose(const Args& args) {
    HWND target = Need(args.empty() ? MainTarget() : ParseTarget(args[0]));
    if (!PostMessageA(target, WM_CLOSE, 0, 0))
        Fail("cannot post to the window (error %lu)", static_cast<unsigned long>(GetLastError()));
    return kExitOk;
}

// --- wait conditions -----------------------------------------------------------------

// Says whether the condition holds now and what was seen, for the report.
using Check = std::function<bool(std::string* seen)>;

Check WindowExists(const Target& target, bool want) {
    return [=](std::string* seen) {
        HWND hwnd = Resolve(target);
        *seen = hwnd ? Hex(hwnd) : "absent";
        return (hwnd != nullptr) == want;
    };
}

// A test on the control args[0] (PAGE) args[1] (ID); while it is missing the condition does not hold.
Check OnControl(const Args& args, std::function<bool(HWND control, std::string* seen)> test) {
    Target target = ParseTarget(args[0]);
    int id = static_cast<int>(ParseNumber(args[1], "ID"));
    return [=](std::string* seen) {
        HWND control = ResolveControl(target, id);
        if (!control) {
            *seen = "not found";
            return false;
        }
        return test(control, seen);
    };
}

Check ControlState(const Args& args, bool (*property)(HWND), const char* yes, const char* no, bool want) {
    return OnControl(args, [=](HWND control, std::string* seen) {
        bool value = property(control);
        *seen = value ? yes : no;
        return value == want;
    });
}

Check TextCondition(const Args& args) {
    std::string op = args[2], wanted = args[3];
    std::function<bool(const std::string&)> test;
    if (op == "contains") test = [=](const std::string& s) { return s.find(wanted) != std::string::npos; };
    else if (op == "not-contains") test = [=](const std::string& s) { return s.find(wanted) == std::string::npos; };
    else if (op == "equals") test = [=](const std::string& s) { return s == wanted; };
    else if (op == "not-equals") test = [=](const std::string& s) { return s != wanted; };
    else UsageError("unknown text test '%s'", op.c_str());
    return OnControl(args, [=](HWND control, std::string* seen) {
        *seen = WindowText(control);
        return test(*seen);
    });
}

// A count test: OP is at-least, at-most or equals.
std::function<bool(long long)> CountTest(const std::string& op, long long n) {
    if (op == "at-least") return [=](long long count) { return count >= n; };
    if (op == "at-most") return [=](long long count) { return count <= n; };
    if (op == "equals") return [=](long long count) { return count == n; };
    UsageError("unknown count test '%s'", op.c_str());
}

Check RowsCondition(const Args& args) {
    auto test = CountTest(args[2], ParseNumber(args[3], "N"));
    return OnControl(args, [=](HWND list, std::string* seen) {
        int count = RowCount(list);
        *seen = Number(count);
        return test(count);
    });
}

// The result of a message with number arguments (an editor control's SCI_ ones).
Check ReplyCondition(const Args& args) {
    UINT message = static_cast<UINT>(ParseNumber(args[2], "MSG"));
    WPARAM wParam = static_cast<WPARAM>(ParseNumber(args[3], "WPARAM"));
    auto test = CountTest(args[4], ParseNumber(args[5], "N"));
    return OnControl(args, [=](HWND control, std::string* seen) {
        long long reply = static_cast<long long>(Send(control, message, wParam, 0));
        *seen = Format("%lld", reply);
        return test(reply);
    });
}

Check TabCondition(const Args& args) {
    int want = ParseIndex(args[0], "N");
    return [=](std::string* seen) {
        HWND main = FindMain();
        HWND tabs = main ? GetDlgItem(main, kTabStripId) : nullptr;
        if (!tabs) {
            *seen = "no tab strip";
            return false;
        }
        int now = CurrentTab(tabs);
        *seen = Number(now);
        return now == want;
    };
}

bool IsChecked(HWND hwnd) { return Send(hwnd, BM_GETCHECK) == BST_CHECKED; }
bool IsVisible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }
bool IsEnabled(HWND hwnd) { return IsWindowEnabled(hwnd) != FALSE; }
// Focus belongs to a thread: asked of the thread that made the window.
bool HasFocus(HWND hwnd) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) && info.hwndFocus == hwnd;
}

struct Condition {
    const char* name;
    const char* args;
    int argCount;
    Check (*make)(const Args& args);
    const char* help;
};

const Condition kConditions[] = {
    {"window", "", 0, [](const Args&) { return WindowExists(MainTarget(), true); }, "The main window exists."},
    {"no-window", "", 0, [](const Args&) { return WindowExists(MainTarget(), false); }, "The main window is gone."},
    {"page", "PAGE", 1, [](const Args& a) { return WindowExists(ParseTarget(a[0]), true); },
     "PAGE exists (dialog:TITLE too)."},
    {"no-page", "PAGE", 1, [](const Args& a) { return WindowExists(ParseTarget(a[0]), false); }, "PAGE is gone."},
    {"text", "PAGE ID OP STR", 4, TextCondition, "The control's text; OP is contains, not-contains, equals or not-equals."},
    {"visible", "PAGE ID", 2, [](const Args& a) { return ControlState(a, IsVisible, "visible", "hidden", true); },
     "The control is visible (its parents too)."},
    {"hidden", "PAGE ID", 2, [](const Args& a) { return ControlState(a, IsVisible, "visible", "hidden", false); },
     "The control exists and is not visible."},
    {"enabled", "PAGE ID", 2, [](const Args& a) { return ControlState(a, IsEnabled, "enabled", "disabled", true); },
     "The control is enabled."},
    {"disabled", "PAGE ID", 2, [](const Args& a) { return ControlState(a, IsEnabled, "enabled", "disabled", false); },
     "The control exists and is disabled."},
    {"checked", "PAGE ID", 2, [](const Args& a) { return ControlState(a, IsChecked, "checked", "unchecked", true); },
     "The check box is checked."},
    {"unchecked", "PAGE ID", 2, [](const Args& a) { return ControlState(a, IsChecked, "checked", "unchecked", false); },
     "The check box exists and is not checked."},
    {"focused", "PAGE ID", 2, [](const Args& a) { return ControlState(a, HasFocus, "focused", "not focused", true); },
     "The control has the keyboard focus of the thread that made it."},
    {"tab", "N", 1, TabCondition, "The current tab is N."},
    {"rows", "PAGE ID OP N", 4, RowsCondition, "The list view's row count; OP is at-least, at-most or equals."},
    {"reply", "PAGE ID MSG WPARAM OP N", 6, ReplyCondition,
     "What the control answers to message MSG (LPARAM 0), compared as rows does."},
};

int CmdWait(const Args& args) {
    DWORD timeoutMs = ParseIndex(args[0], "TIMEOUT_MS");
    const Condition* condition = nullptr;
    for (const Condition& c : kConditions)
        if (!strcmp(c.name, args[1])) condition = &c;
    if (!condition) UsageError("unknown condition '%s'", args[1]);
    Args rest(args.begin() + 2, args.end());
    if (static_cast<int>(rest.size()) != condition->argCount)
        UsageError("usage: uidrive wait TIMEOUT_MS %s%s%s", condition->name, *condition->args ? " " : "", condition->args);
    Check check = condition->make(rest);

    std::string what;
    for (size_t i = 1; i < args.size(); ++i) what += (i > 1 ? " " : "") + std::string(args[i]);
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        // A busy application must not hold a check far past the deadline.
        g_answerMs = std::max<DWORD>(100, std::min<DWORD>(kAnswerMs, timeoutMs > elapsed ? timeoutMs - elapsed : 0));
        std::string seen;
        bool holds = false;
        try {
            holds = check(&seen);
        } catch (const Failure& failure) {
            seen = failure.message;  // the window may be coming or going; try again
        }
        if (holds) {
            PrintLine({Escape(seen)});
            return kExitOk;
        }
        if (elapsed >= timeoutMs)
            Fail("timed out after %lu ms waiting for %s; last seen: %s", static_cast<unsigned long>(timeoutMs),
                 what.c_str(), Escape(seen).c_str());
        Sleep(kPollMs);
    }
}

// --- the command table and usage ----------------------------------------------------

int CmdHelp(const Args&);

struct Command {
    const char* name;
    const char* args;
    int minArgs, maxArgs;  // maxArgs -1: any number
    int (*run)(const Args& args);
    const char* help;
};

const Command kCommands[] = {
    {"find", "", 0, 0, CmdFind,
     "The main window, as lines 'hwnd H', 'pid P', 'rect L T R B' and 'tab N' (the\n"
     "current tab, -1 when none)."},
    {"controls", "PAGE", 1, 1, CmdControls,
     "PAGE's direct children in Z order: ID CLASS TEXT L T R B VISIBLE ENABLED."},
    {"windows", "", 0, 0, CmdWindows,
     "Top-level dialogs (message boxes too) and every top-level window of the\n"
     "application: HWND PID CLASS TITLE L T R B VISIBLE."},
    {"get-text", "PAGE ID", 2, 2, CmdGetText, "The control's text as it is (WM_GETTEXT), then a newline."},
    {"latency", "PAGE ID COUNT [PAUSE_MS]", 3, 4, CmdLatency,
     "Asks the control for its text length COUNT times, PAUSE_MS (default 20) apart,\n"
     "and prints each round trip in milliseconds: how long the window takes to answer."},
    {"set-text", "PAGE ID TEXT", 3, 3, CmdSetText, "Sets the control's text (WM_SETTEXT; edits notify EN_CHANGE)."},
    {"paste", "PAGE ID COUNT [CHAR]", 3, 4, CmdPaste,
     "Puts COUNT copies of CHAR (default x) at the end of an edit control's text, as\n"
     "a paste there would (EM_SETSEL, then EM_REPLACESEL): more than a command line\n"
     "can carry."},
    {"click", "PAGE ID [WAIT_MS]", 2, 3, CmdClick,
     "Clicks a button (BM_CLICK); fails if it is hidden or disabled, as a user could\n"
     "not click it then. Prints 'done' once the application has handled the click, or\n"
     "'pending' if it is still busy after WAIT_MS (default 2000; 0: do not wait), as\n"
     "when the click opened a message box."},
    {"check", "PAGE ID 0|1", 3, 3, CmdCheck, "Clicks the check box if it is not in that state, then verifies it."},
    {"select-tab", "N", 1, 1, CmdSelectTab,
     "Selects tab N as a click would (the application gets TCN_SELCHANGING and\n"
     "TCN_SELCHANGE), then verifies that N is the current tab."},
    {"tabs", "", 0, 0, CmdTabs, "The tab strip's items: INDEX TEXT L T R B."},
    {"rows", "PAGE ID", 2, 2, CmdRows,
     "A list view's rows: first 'count N', then one line per row with every\n"
     "column's text."},
    {"row-rect", "PAGE ID ROW [PART]", 3, 4, CmdRowRect,
     "A list view row's screen rectangle: L T R B. PART is bounds (the whole row,\n"
     "default), label (the first column's text: click there unless the list selects\n"
     "full rows), icon or select."},
    {"checked-rows", "PAGE ID", 2, 2, CmdCheckedRows, "The rows of a list view whose check box is ticked, one index a line."},
    {"check-row", "PAGE ID ROW STATE", 4, 4, CmdCheckRow,
     "Ticks (STATE 1) or clears (0) a list view row's check box; the list notifies\n"
     "its parent as after a click."},
    {"select-row", "PAGE ID ROW", 3, 3, CmdSelectRow, "Makes ROW the only selected and the focused row of a list view."},
    {"selected", "PAGE ID", 2, 2, CmdSelected, "The selected rows of a list view, one index a line."},
    {"screen-rect", "PAGE ID", 2, 2, CmdScreenRect, "The control's screen rectangle: L T R B."},
    {"post-command", "PAGE ID [CODE [TIMES]]", 2, 4, CmdPostCommand,
     "Posts WM_COMMAND (ID, notification CODE, default 0) to PAGE, as a menu or\n"
     "accelerator would; TIMES times in a row (default 1)."},
    {"send", "PAGE ID MSG [WPARAM [LPARAM]]", 3, 5, CmdSend,
     "Sends the control a message with number arguments and prints its result."},
    {"type", "PAGE ID TEXT", 3, 3, CmdType, "Sends each byte of TEXT to the control as WM_CHAR (\\n is not special)."},
    {"close", "[PAGE]", 0, 1, CmdClose, "Posts WM_CLOSE to PAGE (default: the main window)."},
    {"wait", "TIMEOUT_MS CONDITION...", 2, -1, CmdWait,
     "Checks CONDITION every 20 ms until it holds, then prints what it saw; exit 1\n"
     "with the last value seen when TIMEOUT_MS runs out. Conditions are listed below;\n"
     "a missing window or control counts as 'not yet', so they may wait for one."},
    {"help", "", 0, 0, CmdHelp, "This text."},
};

const char kUsageHead[] =
    "usage: uidrive [--wide] COMMAND [ARGS...]\n"
    "\n"
    "--wide reads and sets texts as wide characters (what the user sees), taking\n"
    "and printing them as UTF-8.\n"
    "\n"
    "Drives the running Corvane from outside, for tests. One command per run;\n"
    "results go to stdout as tab-separated lines, errors to stderr.\n"
    "Exit status: 0 done; 1 a window or control was not found, or a check or\n"
    "wait failed; 2 the command line is wrong.\n"
    "\n"
    "PAGE is where a control is looked up by its ID:\n"
    "  main          the main window (dialog \"Corvane\")\n"
    "  N             page N, the main window's child 20000+N (0 Main, 1 Scripts,\n"
    "                2 Nothing, 3 Settings, 4 System, 5 on: script tabs)\n"
    "  dialog:TITLE  another top-level dialog with that title, e.g. a message box\n"
    "                (its text is control 65535, its buttons IDOK 1, IDCANCEL 2,\n"
    "                IDYES 6, IDNO 7)\n"
    "  hwnd:HEX      a window by handle, as printed by 'windows'\n"
    "  PAGE/ID...    a window inside one of these by its chain of child ids,\n"
    "                e.g. 5/1133 for the editor host of script tab 5\n"
    "A page itself is a control of the main window: 'visible main 20001'.\n"
    "The program's ids and tab indexes are named in resources/resource.h.\n"
    "IDs and numbers may be decimal or 0x-hex. In printed texts CR, LF and TAB\n"
    "appear as \\r, \\n and \\t (backslashes are left alone, so paths read as\n"
    "they are); rectangles are screen pixels: left top right bottom.\n"
    "\n"
    "Commands:\n";

const char kUsageTail[] =
    "\n"
    "Examples:\n"
    "  uidrive wait 30000 window\n"
    "  uidrive select-tab 1 && uidrive wait 2000 visible main 20001\n"
    "  uidrive rows 1 $LIST | tail -n +2 | cut -f1\n"
    "  uidrive set-text 3 $EDIT 'C:\\Python312\\python.exe'\n"
    "  uidrive click 0 $BUTTON\n"
    "  uidrive wait 5000 text main 1122 contains finished\n"
    "  uidrive wait 3000 page dialog:Corvane && uidrive click dialog:Corvane 6\n"
    "  uidrive post-command main 40001\n"
    "  set -- $(uidrive row-rect 1 $LIST 2 label)   # double-click row 2 with xdotool\n"
    "  xdotool mousemove $(( ($1+$3)/2 )) $(( ($2+$4)/2 )) click --repeat 2 1\n"
    "  uidrive close && uidrive wait 10000 no-window\n";

std::string UsageText() {
    std::string text = kUsageHead;
    auto describe = [&text](const char* name, const char* args, const char* help) {
        std::string head = "  " + std::string(name) + (*args ? " " : "") + args;
        text += head + "\n";
        for (const char* line = help; *line;) {
            const char* end = strchr(line, '\n');
            size_t length = end ? static_cast<size_t>(end - line) : strlen(line);
            text += "      " + std::string(line, length) + "\n";
            line += length + (end ? 1 : 0);
        }
    };
    for (const Command& c : kCommands) describe(c.name, c.args, c.help);
    text += "\nWait conditions:\n";
    for (const Condition& c : kConditions) describe(c.name, c.args, c.help);
    return text + kUsageTail;
}

int CmdHelp(const Args&) {
    g_output += UsageText();
    return kExitOk;
}

// With --wide the arguments are taken from the wide command line as UTF-8,
// whatever code page the driver itself has.
std::vector<std::string> g_wideArgs;

void TakeWideArguments(int* argc, char*** argv) {
    static std::vector<char*> pointers;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide || count != *argc) UsageError("cannot read the command line as wide characters");
    for (int i = 0; i < count; ++i) g_wideArgs.push_back(Utf8(wide[i], lstrlenW(wide[i])));
    LocalFree(wide);
    for (std::string& arg : g_wideArgs) pointers.push_back(&arg[0]);
    *argv = pointers.data();
}

int Run(int argc, char** argv) {
    if (argc >= 2 && !strcmp(argv[1], "--wide")) {
        g_wide = true;
        TakeWideArguments(&argc, &argv);
        argv++;
        argc--;
    }
    if (argc < 2) return CmdHelp({});
    const char* name = argv[1];
    if (!strcmp(name, "--help") || !strcmp(name, "-h")) return CmdHelp({});
    Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (strcmp(c.name, name)) continue;
        int n = static_cast<int>(args.size());
        if (n < c.minArgs || (c.maxArgs >= 0 && n > c.maxArgs))
            UsageError("usage: uidrive %s%s%s", c.name, *c.args ? " " : "", c.args);
        return c.run(args);
    }
    UsageError("unknown command '%s'", name);
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(__WINE__)
    _setmode(_fileno(stdout), _O_BINARY);  // texts keep their own line ends
#endif
    // A caller that wants to tell a command that never ran (Wine's loader can
    // give up silently on a busy machine) from one that failed asks for this.
    if (getenv("UIDRIVE_SAY_STARTED")) {
        fputs("uidrive: started\n", stderr);
        fflush(stderr);
    }
    try {
        int code = Run(argc, argv);
        fwrite(g_output.data(), 1, g_output.size(), stdout);
        return code;
    } catch (const Failure& failure) {
        fprintf(stderr, "uidrive: %s\n", failure.message.c_str());
        if (failure.code == kExitUsage) fprintf(stderr, "Run 'uidrive help' for the commands.\n");
        return failure.code;
    }
}
