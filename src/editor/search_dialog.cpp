/*
 * Runs a modal dialog whose SearchRequest lives on ShowSearchDialog's stack and reaches the dialog
 * procedure through DWLP_USER. WM_INITDIALOG records the editor's selection before the dialog
 * takes the focus. A click on OK or the action button reads the boxes and hands the editor's text
 * to FindAll. It then applies the replacements through the Scintilla target, writes the listing to
 * the output pane and closes the dialog.
 */
#include "editor/search_dialog.h"

#include <string>

#include "Scintilla.h"
#include "editor/find_all.h"
#include "resources/resource.h"

namespace {

// WM_INITDIALOG fills in the selection fields; an equal start and end means nothing is selected.
struct SearchRequest {
    HWND scintilla;
    HWND outputPane;
    bool replace;
    sptr_t selectionStart, selectionEnd;
};

sptr_t Sci(HWND scintilla, unsigned message, uptr_t wParam = 0, sptr_t lParam = 0) {
    return SendMessageA(scintilla, message, wParam, lParam);
}

std::string ItemText(HWND dialog, int id) {
    // One byte more than EM_LIMITTEXT allows, for the terminating zero.
    char text[kSearchTextChars + 1];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Lists the lines that hold find and, with a replacement, replaces within the
// request's range; the replacements are one step to undo.
void FindAllInEditor(const SearchRequest& request, const std::string& find, const std::string* replacement) {
    sptr_t length = Sci(request.scintilla, SCI_GETLENGTH);
    // SCI_GETCHARACTERPOINTER gives the document as one contiguous block, which FindAll reads
    // completely before any change is made.
    auto text = reinterpret_cast<const char*>(Sci(request.scintilla, SCI_GETCHARACTERPOINTER));
    if (!text) return;
    bool selected = request.selectionStart != request.selectionEnd;
    size_t rangeStart = selected ? static_cast<size_t>(request.selectionStart) : 0;
    // Without a selection the range is the whole document, so every occurrence may be replaced.
    size_t rangeEnd = selected ? static_cast<size_t>(request.selectionEnd) : static_cast<size_t>(length);
    FindAllResult result = FindAll(text, static_cast<size_t>(length), find, replacement, rangeStart, rangeEnd);
    if (replacement && !result.replacements.empty()) {
        Sci(request.scintilla, SCI_BEGINUNDOACTION);
        // From the last to the first, so earlier positions stay where they were.
        for (auto at = result.replacements.rbegin(); at != result.replacements.rend(); ++at) {
            Sci(request.scintilla, SCI_SETTARGETRANGE, *at, *at + find.size());
            Sci(request.scintilla, SCI_REPLACETARGET, replacement->size(), reinterpret_cast<sptr_t>(replacement->data()));
        }
        Sci(request.scintilla, SCI_ENDUNDOACTION);
    }
    SetWindowTextA(request.outputPane, result.listing.c_str());
}

INT_PTR CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // Messages that arrive before WM_INITDIALOG see a null request, hence the check in WM_COMMAND.
    auto request = reinterpret_cast<SearchRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        request = reinterpret_cast<SearchRequest*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        request->selectionStart = Sci(request->scintilla, SCI_GETSELECTIONSTART);
        request->selectionEnd = Sci(request->scintilla, SCI_GETSELECTIONEND);
        SendDlgItemMessageA(dialog, IDC_SEARCH_FIND, EM_LIMITTEXT, kSearchTextChars, 0);
        SendDlgItemMessageA(dialog, IDC_SEARCH_REPLACEMENT, EM_LIMITTEXT, kSearchTextChars, 0);
        // The title last: it tells that the dialog is ready.
        if (request->replace) {
            bool selected = request->selectionStart != request->selectionEnd;
            SetDlgItemTextA(dialog, IDC_SEARCH_ACTION, selected ? "Replace All Select" : "Replace ALL");
            SetWindowTextA(dialog, "Search and Replace");
        } else {
            ShowWindow(GetDlgItem(dialog, IDC_SEARCH_REPLACEMENT), SW_HIDE);
            ShowWindow(GetDlgItem(dialog, IDC_SEARCH_REPLACEMENT_LABEL), SW_HIDE);
            SetWindowTextA(dialog, "Search");
        }
        SetFocus(GetDlgItem(dialog, IDC_SEARCH_FIND));
        return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // Only a click on OK or the action button starts a search; notifications from the edit
        // boxes fall through.
        if ((id != IDOK && id != IDC_SEARCH_ACTION) || HIWORD(wParam) != BN_CLICKED || !request) return FALSE;
        std::string find = ItemText(dialog, IDC_SEARCH_FIND);
        if (find.empty()) return TRUE;  // nothing to look for: the dialog stays
        std::string replacement;
        if (request->replace) {
            replacement = ItemText(dialog, IDC_SEARCH_REPLACEMENT);
            // An empty replacement also keeps the dialog open, so a replace never just deletes
            // occurrences.
            if (replacement.empty()) return TRUE;
        }
        FindAllInEditor(*request, find, request->replace ? &replacement : nullptr);
        // The dialog closes with the button's id only after the search has run.
        EndDialog(dialog, id);
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace

void ShowSearchDialog(HWND owner, HWND scintilla, HWND outputPane, bool replace) {
    if (!scintilla) return;
    SearchRequest request = {scintilla, outputPane, replace, 0, 0};
    // The dialog resource is looked up in the module that created the owner window.
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SEARCH), owner, SearchDialogProc,
                    reinterpret_cast<LPARAM>(&request));
}
