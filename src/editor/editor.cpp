/*
 * Runs up to 101 Scintilla editors, each tied to a run page and placed inside a "ZEDirWindow" host
 * window. The host's procedure routes the control's notifications and the menu commands.
 * CreateEditor claims a free record from a fixed array and points g_creating at it so the host's
 * WM_CREATE can fill it in, then loads the file. The first call loads SciLexer.DLL from the
 * program folder, registers the host class and reads the call tips. Records are found again by
 * host or by page handle and are reset on WM_DESTROY for reuse. Save-point notifications keep each
 * record's modified flag and report it to the observer, and EditorAllowsClose checks that flag
 * before a page closes.
 */
#include "editor/editor.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "Scintilla.h"
#include "base/log.h"
#include "editor/call_tips.h"
#include "editor/editor_styles.h"
#include "editor/editor_text.h"
#include "editor/search_dialog.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace {

constexpr int kEditorCount = 101;
constexpr const char* kHostClass = "ZEDirWindow";
constexpr const char* kCaption = "ZEDir";
constexpr int kMaxOccurrencesExamined = 400;
constexpr int kIndicatorOccurrence = 0;
constexpr int kRightMargin = 160;  // the run page's buttons stand there
constexpr int kPaneGap = 20;       // between the editor and the output pane
constexpr int kMinPaneHeight = 40;

struct EditorRecord {
    HWND window;     // the "ZEDirWindow" host; null for a free record
    HWND scintilla;  // the Scintilla control (child IDC_EDITOR of the host)
    HWND ownerPage;  // the run page that holds the editor
    bool longLines;  // a line longer than kLongLine was seen: the horizontal scroll bar stays on
    bool modified;   // the text differs from the last save point
    bool inUpdate;   // the caret-update handling runs
    // Set from the path at creation and may turn to kBinary on the first chunk read. It decides
    // the lexer, the read-only state and whether saving is refused.
    EditorFileType fileType;
    std::string path;
};

// A free record has a null window, and a record's index in this array is what CreateEditor
// returns.
EditorRecord g_editors[kEditorCount];
EditorObserver g_observer;
EditorLook g_look;
// Once the host class is registered, later editors skip the library load, the registration and the
// call-tip read.
bool g_classReady;
#if !defined(CORVANE_LITE)
bool g_callTipsLoaded;
CallTipTable g_callTips;
#endif
using CreateLexerFunction = void*(WINAPI*)(const char* name);
// Stays null when SciLexer.DLL did not load or lacks CreateLexer; ApplyLexer then sets no lexer.
CreateLexerFunction g_createLexer;
// The record the host's WM_CREATE fills in (CreateWindowEx calls back before it returns).
EditorRecord* g_creating;

// Every control message goes through here, so for a record whose control was never created each
// call does nothing and returns 0.
sptr_t Sci(const EditorRecord& e, unsigned message, uptr_t wParam = 0, sptr_t lParam = 0) {
    return e.scintilla ? SendMessageA(e.scintilla, message, wParam, lParam) : 0;
}

// A linear search over all records, run on every message the host receives.
EditorRecord* RecordOfHost(HWND host) {
    for (EditorRecord& e : g_editors)
        if (e.window == host) return &e;
    return nullptr;
}

// Only records with a host window count, and the first match is returned.
EditorRecord* RecordOfPage(HWND page) {
    for (EditorRecord& e : g_editors)
        if (e.window && e.ownerPage == page) return &e;
    return nullptr;
}

void ShowFileError(const EditorRecord& e, const char* what) {
    std::string text = std::string(what) + " \"" + e.path + "\".";
    MessageBoxA(e.window, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
}

// --- lexer and styles ------------------------------------------------------------

void SetStyle(const EditorRecord& e, const StyleLook& look) {
    Sci(e, SCI_STYLESETFORE, look.style, look.foreground);
    Sci(e, SCI_STYLESETBACK, look.style, look.background);
    Sci(e, SCI_STYLESETBOLD, look.style, look.bold);
    Sci(e, SCI_STYLESETITALIC, look.style, look.italic);
}

// Chooses the lexer from the file's type and applies the look and the style table.
void ApplyLexer(EditorRecord& e) {
    const LexerKeywords* keywords = nullptr;
    if (e.fileType == EditorFileType::kPython) keywords = &kPythonKeywords;
#if !defined(CORVANE_LITE)
    if (e.fileType == EditorFileType::kCpp) keywords = &kCppKeywords;
#endif
    // The styles are cleared here and again after the default font and size are set, so every
    // style inherits those before the table sets its colours.
    Sci(e, SCI_STYLECLEARALL);
    // Files with no keyword set (anything but Python or C++), or a missing CreateLexer, get a null
    // lexer and are shown as plain text.
    void* lexer = keywords && g_createLexer ? g_createLexer(keywords->lexerName) : nullptr;
    Sci(e, SCI_SETILEXER, 0, reinterpret_cast<sptr_t>(lexer));
    if (keywords) {
        Sci(e, SCI_SETKEYWORDS, 0, reinterpret_cast<sptr_t>(keywords->list0));
        Sci(e, SCI_SETKEYWORDS, 1, reinterpret_cast<sptr_t>(keywords->list1));
    }
    Sci(e, SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<sptr_t>(g_look.font));
    Sci(e, SCI_STYLESETSIZE, STYLE_DEFAULT, g_look.fontSize);
    Sci(e, SCI_SETTABWIDTH, g_look.tabWidth);
    Sci(e, SCI_SETUSETABS, g_look.useTabs);
    Sci(e, SCI_SETINDENTATIONGUIDES, SC_IV_REAL);
    Sci(e, SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
    Sci(e, SCI_SETMARGINMASKN, 0, 1);
    Sci(e, SCI_SETMARGINWIDTHN, 0, 35);
    Sci(e, SCI_SETMARGINWIDTHN, 1, 0);
    Sci(e, SCI_SETLAYOUTCACHE, SC_CACHE_DOCUMENT);
    // Negative extra ascent and descent make each line lineShrink pixels shorter above and below.
    Sci(e, SCI_SETEXTRAASCENT, -g_look.lineShrink);
    Sci(e, SCI_SETEXTRADESCENT, -g_look.lineShrink);
    Sci(e, SCI_STYLECLEARALL);  // the default font and size reach every style
    Sci(e, SCI_INDICSETSTYLE, kIndicatorOccurrence, INDIC_ROUNDBOX);
    Sci(e, SCI_INDICSETFORE, kIndicatorOccurrence, 0x00FF00);
    Sci(e, SCI_INDICSETALPHA, kIndicatorOccurrence, 100);
    for (int i = 0; i < kStyleTableCount; i++) SetStyle(e, kStyleTable[i]);
    // Only the C++ keyword set adds its extra styles on top of the shared table.
    if (keywords == &kCppKeywords)
        for (int i = 0; i < kCppStyleAdditionsCount; i++) SetStyle(e, kCppStyleAdditions[i]);
    // The horizontal scroll bar stays hidden until a long line has been seen. Width tracking then
    // lets the scrolled width grow with the widest line drawn.
    Sci(e, SCI_SETHSCROLLBAR, e.longLines);
    Sci(e, SCI_SETSCROLLWIDTHTRACKING, 1);
}

// One-way: once set, the flag and the scroll bar stay on for the record's life.
void NoteLongLines(EditorRecord& e) {
    if (e.longLines) return;
    e.longLines = true;
    Sci(e, SCI_SETHSCROLLBAR, 1);
}

// --- loading and saving -------------------------------------------------------------

void AddHexDump(EditorRecord& e, const unsigned char* bytes, size_t count) {
    std::string dump;
    // Reserves one dump line for every kHexDumpBytesPerLine bytes, plus one spare line.
    dump.reserve((count / kHexDumpBytesPerLine + 1) * kHexDumpLineLength);
    // Each line gets the count of remaining bytes, so the last line can be short.
    for (size_t at = 0; at < count; at += kHexDumpBytesPerLine) dump += HexDumpLine(bytes + at, count - at);
    Sci(e, SCI_ADDTEXT, dump.size(), reinterpret_cast<sptr_t>(dump.data()));
}

// Loads the record's file in chunks; the undo history starts empty at the save point.
void OpenEditorFile(EditorRecord& e) {
    // Text, undo history and save point are reset before loading. Undo collection stays off while
    // the chunks are added, so the load itself cannot be undone.
    Sci(e, SCI_CLEARALL);
    Sci(e, SCI_EMPTYUNDOBUFFER);
    e.modified = false;
    Sci(e, SCI_SETSAVEPOINT);
    Sci(e, SCI_CANCEL);
    Sci(e, SCI_SETUNDOCOLLECTION, 0);
    FILE* file = fopen(e.path.c_str(), "rb");
    if (!file) {
        ShowFileError(e, "Could not open file");
    } else {
        std::string chunk(kEditorChunkBytes, '\0');
        bool first = true;
        size_t got;
        while ((got = fread(&chunk[0], 1, chunk.size(), file)) > 0) {
            auto bytes = reinterpret_cast<const unsigned char*>(chunk.data());
            if (first) {
                // Binary detection looks only at the first chunk, and only for files whose path
                // gave no known type.
                if (e.fileType == EditorFileType::kOther && ChunkLooksBinary(bytes, got))
                    e.fileType = EditorFileType::kBinary;
                // New lines typed in follow the file's own line ends.
                if (const char* end = LineEndOf(chunk.data(), got))
                    Sci(e, SCI_SETEOLMODE, strcmp(end, "\r\n") == 0 ? SC_EOL_CRLF : SC_EOL_LF);
                first = false;
            }
            if (e.fileType == EditorFileType::kBinary) {
                AddHexDump(e, bytes, got);
            } else {
                // Long lines are measured within each chunk, so a line spanning two chunks is
                // measured in two pieces.
                if (LongestLine(chunk.data(), got) > kLongLine) NoteLongLines(e);
                Sci(e, SCI_ADDTEXT, got, reinterpret_cast<sptr_t>(chunk.data()));
            }
        }
        fclose(file);
    }
    // A hex dump is read-only. The undo buffer is emptied and the save point set again after
    // collection resumes, so the file opens unmodified and the first undo cannot remove the loaded
    // text.
    Sci(e, SCI_SETREADONLY, e.fileType == EditorFileType::kBinary);
    Sci(e, SCI_SETUNDOCOLLECTION, 1);
    SetFocus(e.scintilla);
    Sci(e, SCI_EMPTYUNDOBUFFER);
    Sci(e, SCI_SETSAVEPOINT);
    Sci(e, SCI_GOTOPOS, 0);
}

// Writes the text to a new file that then replaces the old one: a crash or a
// full disk never leaves a truncated script. A hex dump is never saved.
bool SaveEditorFile(EditorRecord& e) {
    if (e.fileType == EditorFileType::kBinary) return false;
    // SCI_GETCHARACTERPOINTER exposes the control's text as one contiguous buffer of length bytes.
    auto length = static_cast<size_t>(Sci(e, SCI_GETLENGTH));
    auto text = reinterpret_cast<const char*>(Sci(e, SCI_GETCHARACTERPOINTER));
    if (!text || !plat::ReplaceFileContent(e.path.c_str(), text, length)) {
        ShowFileError(e, "Could not save file");
        return false;
    }
    // The save point moves only after a successful write, so a failed save leaves the tab marked
    // modified.
    Sci(e, SCI_SETSAVEPOINT);
    return true;
}

// --- what the control reports -------------------------------------------------------

// Marks every whole-word occurrence of the selection, when it holds no space.
void HighlightOccurrences(EditorRecord& e) {
    sptr_t length = Sci(e, SCI_GETLENGTH);
    Sci(e, SCI_SETINDICATORCURRENT, kIndicatorOccurrence);
    // Old marks are cleared over the whole document first, so an empty or spaced selection leaves
    // nothing highlighted.
    Sci(e, SCI_INDICATORCLEARRANGE, 0, length);
    sptr_t start = Sci(e, SCI_GETSELECTIONSTART), end = Sci(e, SCI_GETSELECTIONEND);
    if (start == end) return;
    // Called with no buffer, SCI_GETSELTEXT returns the size needed; after the second call the
    // string is cut at its first NUL.
    std::string word(static_cast<size_t>(Sci(e, SCI_GETSELTEXT)) + 1, '\0');
    Sci(e, SCI_GETSELTEXT, 0, reinterpret_cast<sptr_t>(&word[0]));
    word.resize(strlen(word.c_str()));
    if (word.empty() || word.find(' ') != std::string::npos) return;
    auto text = reinterpret_cast<const char*>(Sci(e, SCI_GETCHARACTERPOINTER));
    if (!text) return;
    // The occurrence search is given a limit of kMaxOccurrencesExamined (400), which bounds the
    // work done on each caret update.
    for (size_t at : WholeWordOccurrences(text, static_cast<size_t>(length), word.data(), word.size(),
                                          kMaxOccurrencesExamined))
        Sci(e, SCI_INDICATORFILLRANGE, at, word.size());
}

// After a "(", the call tip of the name before it; after any brace, its match.
void MatchBraceAndTip(EditorRecord& e, sptr_t caret) {
    // Looks at the character just before the caret, or at position 0 when the caret is at the
    // start.
    sptr_t p = caret > 0 ? caret - 1 : 0;
    char c = static_cast<char>(Sci(e, SCI_GETCHARAT, p));
    // strchr also finds the string's terminator, so c == 0 has to be rejected separately.
    if (!strchr("{}[]()<>", c) || c == 0) return;
#if !defined(CORVANE_LITE)
    if (c == '(') {
        std::string line(static_cast<size_t>(Sci(e, SCI_GETCURLINE)) + 1, '\0');
        // SCI_GETCURLINE returns the caret's offset within the line, so the '(' sits at offset -
        // 1. For the line "print(" the offset is 6, the '(' is at 5 and the name is "print".
        sptr_t offset = Sci(e, SCI_GETCURLINE, line.size(), reinterpret_cast<sptr_t>(&line[0]));
        if (offset > 0) {
            std::string name = CallNameBefore(line.c_str(), static_cast<size_t>(offset - 1));
            if (const char* tip = name.empty() ? nullptr : FindCallTip(g_callTips, name.c_str()))
                Sci(e, SCI_CALLTIPSHOW, p, reinterpret_cast<sptr_t>(tip));
        }
    }
#endif
    // Bracing runs for every brace whether or not a tip was shown; -1 means no match, and the
    // brace is then shown as bad.
    sptr_t match = Sci(e, SCI_BRACEMATCH, p, 0);
    if (match == -1)
        Sci(e, SCI_BRACEBADLIGHT, p);
    else
        Sci(e, SCI_BRACEHIGHLIGHT, p, match);
}

void SetModified(EditorRecord& e, bool modified) {
    e.modified = modified;
    if (g_observer.modifiedChanged) g_observer.modifiedChanged(e.ownerPage, modified);
}

void HandleEditorNotify(EditorRecord& e, const SCNotification& n) {
    switch (n.nmhdr.code) {
    case SCN_CHARADDED:
        // After Enter on a line indented by 4, the new line gets indentation 4 and the caret moves
        // to its indent position; the first line has no line before it and is left alone.
        if (n.ch == '\r' || n.ch == '\n') {  // the new line takes the indentation of the one before
            sptr_t line = Sci(e, SCI_LINEFROMPOSITION, Sci(e, SCI_GETCURRENTPOS));
            if (line > 0) {
                Sci(e, SCI_SETLINEINDENTATION, line, Sci(e, SCI_GETLINEINDENTATION, line - 1));
                Sci(e, SCI_GOTOPOS, Sci(e, SCI_GETLINEINDENTPOSITION, line));
            }
        }
        break;
    case SCN_SAVEPOINTLEFT:
        // Each change of state is reported once, only when the flag actually flips.
        if (!e.modified) SetModified(e, true);
        break;
    case SCN_SAVEPOINTREACHED:
        // A return to the save point is ignored while the caret-update handling runs.
        if (e.modified && !e.inUpdate) SetModified(e, false);
        break;
    case SCN_UPDATEUI: {
        e.inUpdate = true;
        sptr_t position = Sci(e, SCI_GETCURRENTPOS);
        // Line and column are shown 1-based, while the position is 0-based.
        sptr_t column = Sci(e, SCI_GETCOLUMN, position) + 1;
#if !defined(CORVANE_LITE)
        if (g_observer.caretMoved) {
            char text[96];
            snprintf(text, sizeof text, "Ln:%d Col:%d Pos:%d", static_cast<int>(Sci(e, SCI_LINEFROMPOSITION, position)) + 1,
                     static_cast<int>(column), static_cast<int>(position));
            g_observer.caretMoved(text);
        }
#endif
        // A caret past column kLongLine also turns the scroll bar on, which catches long lines
        // typed after loading.
        if (column > static_cast<sptr_t>(kLongLine)) NoteLongLines(e);
        HighlightOccurrences(e);
        MatchBraceAndTip(e, position);
        e.inUpdate = false;
        break;
    }
    }
}

void HandleEditorCommand(EditorRecord& e, int command) {
    switch (command) {
    // The result is ignored because SaveEditorFile shows its own error.
    case IDM_EDITOR_SAVE: SaveEditorFile(e); break;
    case IDM_EDITOR_CUT: Sci(e, WM_CUT); break;
    case IDM_EDITOR_COPY: Sci(e, WM_COPY); break;
    case IDM_EDITOR_UNDO: Sci(e, WM_UNDO); break;
    case IDM_EDITOR_REDO: Sci(e, SCI_REDO); break;
    case IDM_EDITOR_PASTE: Sci(e, WM_PASTE); break;
    case IDM_EDITOR_DELETE: Sci(e, WM_CLEAR); break;
    case IDM_EDITOR_SELECT_ALL: Sci(e, SCI_SELECTALL); break;
#if !defined(CORVANE_LITE)
    case IDM_EDITOR_FIND:
    case IDM_EDITOR_REPLACE:
        // The search dialog gets the page's output pane as well as the control.
        ShowSearchDialog(e.window, e.scintilla, GetDlgItem(e.ownerPage, IDC_OUTPUT), command == IDM_EDITOR_REPLACE);
        break;
#endif
    }
}

// The host can be resized at its lower edge only.
LRESULT HitTest(HWND host, WPARAM wParam, LPARAM lParam) {
    // Only the bottom edge and the client area keep their hit codes. Every other edge and corner
    // reports a plain border, so dragging there does not resize.
    LRESULT hit = DefWindowProcA(host, WM_NCHITTEST, wParam, lParam);
    return hit == HTBOTTOM || hit == HTCLIENT ? hit : HTBORDER;
}

// The output pane goes below the editor, across the page.
void PlacePaneBelow(HWND host) {
    HWND page = GetParent(host);
    HWND pane = GetDlgItem(page, IDC_OUTPUT);
    if (!pane) return;
    RECT pageRect, hostRect;
    GetClientRect(page, &pageRect);
    GetWindowRect(host, &hostRect);
    // The host's screen rectangle is turned into page client coordinates so it can be compared
    // with the page.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&hostRect), 2);
    int top = hostRect.bottom + kPaneGap;
    int height = pageRect.bottom - top;
    // With an 800x600 page and a host bottom at 280, the pane goes to top 300 with width 640 and
    // height 300; a negative height is clamped to 0.
    MoveWindow(pane, 0, top, pageRect.right - kRightMargin, height > 0 ? height : 0, TRUE);
}

LRESULT CALLBACK EditorWindowProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    EditorRecord* e = RecordOfHost(host);
    switch (message) {
    case WM_CREATE: {
        // WM_CREATE arrives before any record holds this host, so the record is taken from
        // g_creating. Returning -1 makes CreateWindowEx fail when no creation is pending.
        e = g_creating;
        if (!e) return -1;
        e->window = host;
        auto create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        e->scintilla = CreateWindowExA(0, "Scintilla", "Source", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN,
                                       0, 0, 100, 100, host, reinterpret_cast<HMENU>(IDC_EDITOR), create->hInstance,
                                       nullptr);
        // The host is still created when the control is missing; every later Sci call on this
        // record then returns 0.
        if (!e->scintilla) {
            LogMessage("\r\nThe editor control is missing (SciLexer.DLL): %s is not shown", e->path.c_str());
            return 0;
        }
        Sci(*e, SCI_SETCODEPAGE, SC_CP_UTF8);
        // Colour in the background, so a long file shows at once and colours as it goes.
        Sci(*e, SCI_SETIDLESTYLING, SC_IDLESTYLING_ALL);
        ApplyLexer(*e);
        SetFocus(e->scintilla);
        return 0;
    }
    case WM_SIZE:
        if (e && e->scintilla) MoveWindow(e->scintilla, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        PlacePaneBelow(host);
        return 0;
    case WM_NCHITTEST:
        return HitTest(host, wParam, lParam);
    case WM_NOTIFY:
        // Only notifications from this host's own control are handled.
        if (e && reinterpret_cast<const NMHDR*>(lParam)->hwndFrom == e->scintilla)
            HandleEditorNotify(*e, *reinterpret_cast<const SCNotification*>(lParam));
        return 0;
    case WM_COMMAND:
        // HIWORD 0 means a menu and 1 an accelerator, so notifications from controls are not
        // treated as commands.
        if (e && HIWORD(wParam) <= 1) HandleEditorCommand(*e, LOWORD(wParam));
        return 0;
    case WM_SETFOCUS:
        if (e && e->scintilla) SetFocus(e->scintilla);
        return 0;
    case WM_DESTROY:
        if (e) *e = EditorRecord();  // the record serves the next editor
        return 0;
    }
    return DefWindowProcA(host, message, wParam, lParam);
}

// The program's own folder, where SciLexer.DLL ships: never the search path.
std::string ProgramFolder() {
    // A return equal to the buffer size means the name was cut, and in that case an empty folder
    // is returned.
    char path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return std::string();
    std::string folder(path, n);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// Before the first editor: the control's library, the host's class, the call tips.
bool PrepareFirstEditor(HINSTANCE instance, const char* callTipFile) {
    if (g_classReady) return true;
    std::string library = ProgramFolder() + "SciLexer.DLL";
    // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH resolves the DLL's own dependencies from its
    // folder.
    HMODULE module = LoadLibraryExA(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // A failed load is only logged. The class is still registered, and editors open without a
    // control.
    if (module)
        g_createLexer = reinterpret_cast<CreateLexerFunction>(reinterpret_cast<void*>(GetProcAddress(module, "CreateLexer")));
    else
        LogMessage("\r\nCould not load %s: the editor stays empty", library.c_str());
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = EditorWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHostClass;
    // On failure g_classReady stays false, so the next editor runs this whole preparation again.
    if (!RegisterClassA(&windowClass)) return false;
    g_classReady = true;
#if !defined(CORVANE_LITE)
    // The call tips are read at most once, whether or not the file loaded.
    if (!g_callTipsLoaded) {
        LoadCallTips(callTipFile, &g_callTips);
        g_callTipsLoaded = true;
    }
#endif
    return true;
}

}  // namespace

void SetEditorObserver(const EditorObserver& observer) { g_observer = observer; }

// Returns the record's index, or -1 when the class cannot be registered, every slot is taken or
// the host cannot be created.
int CreateEditor(HWND page, const char* path, const EditorLook& look, const char* callTipFile) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(page, GWLP_HINSTANCE));
    if (!PrepareFirstEditor(instance, callTipFile)) {
        LogMessage("\r\nCould not register the editor window");
        return -1;
    }
    // The look is shared by all editors. It is applied only when a host is created, so editors
    // that already exist keep the look they had.
    g_look = look;
    int index = 0;
    while (index < kEditorCount && g_editors[index].window) index++;
    if (index == kEditorCount) {
        LogMessage("\r\nAll %d editors are open: close an editor tab to open %s", kEditorCount, path);
        return -1;
    }
    EditorRecord& e = g_editors[index];
    e = EditorRecord();
    e.ownerPage = page;
    e.path = path;
    e.fileType = FileTypeFromPath(path);
#if defined(CORVANE_LITE)
    // A lite build has no C++ lexer, so C++ files open as plain text.
    if (e.fileType == EditorFileType::kCpp) e.fileType = EditorFileType::kOther;
#endif
    RECT r;
    GetClientRect(page, &r);
    // g_creating must be set across CreateWindowEx because WM_CREATE runs inside it, and it is
    // cleared afterwards.
    g_creating = &e;
    // The width is the page width minus kRightMargin, and the height is the page height minus 300,
    // at least kMinPaneHeight: a 600-high page gives 300, and a 320-high page gives 40.
    HWND host = CreateWindowExA(WS_EX_CLIENTEDGE, kHostClass, "Demonstration",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_THICKFRAME, 0, 0, r.right - kRightMargin,
                                r.bottom - 300 > kMinPaneHeight ? r.bottom - 300 : kMinPaneHeight, page,
                                reinterpret_cast<HMENU>(IDC_EDITOR_HOST), instance, nullptr);
    g_creating = nullptr;
    // The record is reset so the slot is free again.
    if (!host) {
        e = EditorRecord();
        return -1;
    }
    // The file loads only once the host and its control exist.
    OpenEditorFile(e);
    PlacePaneBelow(host);
    return index;
}

// Keeps the height the user dragged, capped so the pane below keeps kPaneGap plus kMinPaneHeight.
// A 500-high page with a 480-high host gives 440. Returns false when the page has no editor host.
bool LayoutEditorPage(HWND page, int pageWidth, int pageHeight) {
    HWND host = GetDlgItem(page, IDC_EDITOR_HOST);
    if (!host) return false;
    RECT hostRect;
    GetWindowRect(host, &hostRect);
    int height = hostRect.bottom - hostRect.top;
    if (height > pageHeight - kPaneGap - kMinPaneHeight) height = pageHeight - kPaneGap - kMinPaneHeight;
    MoveWindow(host, 0, 0, pageWidth - kRightMargin, height > kMinPaneHeight ? height : kMinPaneHeight, TRUE);
    PlacePaneBelow(host);
    return true;
}

bool EditorAllowsClose(HWND page) {
    EditorRecord* e = RecordOfPage(page);
    // A page with no editor, or with no unsaved change, closes at once. Yes closes only if the
    // save succeeds, No discards the changes, and Cancel or a closed box keeps the page open.
    if (!e || !e->modified) return true;
    std::string question = "Save changes to \"" + e->path + "\"?";
    switch (MessageBoxA(e->window, question.c_str(), kCaption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveEditorFile(*e);
    case IDNO: return true;
    default: return false;
    }
}
