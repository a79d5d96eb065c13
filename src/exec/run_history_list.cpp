/*
 * Shows the run history in a list view whose items store no text. Each item's index is its row in
 * TheRunHistory(), and the text is built on LVN_GETDISPINFOA. CreateRunHistoryList loads the file
 * once and fills the list. RecordTabRun writes a line, gives the run's slot the line's id, puts
 * the entry first and refills. RunMark matches that id against open script tabs' slots, and
 * RefreshRunHistoryMarks only redraws so the marks are asked for again.
 */
#include "exec/run_history_list.h"

#include <commctrl.h>
#include <stdio.h>
#include <time.h>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/tab_table.h"
#include "exec/run_history.h"
#include "exec/runner.h"
#include "platform/platform.h"
#include "resources/resource.h"

// Null until CreateRunHistoryList makes the list; while it is null, the other functions leave the
// window alone.
static HWND g_list;

static void HistoryPath(char* out, size_t cap) {
    plat::ComposePath(out, cap, g_baseFolder, "settings/corvane_hist.txt");
}

static void FillList() {
    if (!g_list) return;
    SendMessageA(g_list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(g_list, LVM_DELETEALLITEMS, 0, 0);
    const RunHistoryEntry* table = TheRunHistory();
    // Stops at the shown limit (400) or at the first empty name, which ends the table.
    for (int i = 0; i < kRunHistoryShown && table[i].name[0]; i++) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        // The item keeps its table index as iItem and lParam, and its text is produced only when
        // the list asks.
        item.pszText = LPSTR_TEXTCALLBACKA;
        item.lParam = i;
        SendMessageA(g_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(g_list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(g_list, nullptr, TRUE);
}

void CreateRunHistoryList(HWND page) {
    if (g_list) return;
    SetDllDirectoryA(g_baseFolder);
    char path[kPathCapacity];
    HistoryPath(path, sizeof path);
    LoadRunHistory(path);
    RECT r;
    GetClientRect(page, &r);
    g_list = CreateWindowExA(0, WC_LISTVIEWA, "", 0x50800241, 40, 40, r.right - 440, r.bottom - 440, page,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_HISTORY_LIST)), g_instance, nullptr);
    if (!g_list) return;
    SendMessageA(g_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0x35);
    const struct { const char* title; int width; } columns[] = {{"Script", 170}, {"Action", 320}};
    for (int c = 0; c < 2; c++) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>(columns[c].title);
        column.cx = columns[c].width;
        SendMessageA(g_list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    FillList();
}

void RecordTabRun(int tabIndex, int slot) {
    char path[kPathCapacity];
    HistoryPath(path, sizeof path);
    RunHistoryEntry entry;
    // If the file cannot be opened, the slot keeps run id 0 and the table and list stay as they
    // were.
    if (!AppendRunHistory(path, g_tabs[tabIndex].label, &entry)) return;
    // The slot carries the id for as long as this tab's run lives in it, so the
    // list can tell whether that run is going.
    if (slot >= 0 && slot < kRunSlotCount) TheRunSlot(slot).runId = static_cast<uint32_t>(entry.runId);
    PrependRunHistory(entry);
    FillList();
}

void RefreshRunHistoryMarks() {
    if (g_list) InvalidateRect(g_list, nullptr, TRUE);
}

// " Running" or " Stopped" when a run tab's slot carries the entry's run id.
static const char* RunMark(int32_t runId) {
    const char* mark = "";
    g_tabs.ForEachScriptTab([&](int, const TabRecord& tab) {
        if (mark[0] || tab.slotId < 0 || tab.slotId >= kRunSlotCount) return;
        const RunSlot& run = TheRunSlot(tab.slotId);
        // The table keeps the id signed and the slot keeps it unsigned; comparing as int32_t
        // matches the same bits.
        if (static_cast<int32_t>(run.runId) == runId) mark = run.running ? " Running" : " Stopped";
    });
    return mark;
}

bool HandleRunHistoryNotify(const NMHDR* header, LRESULT* result) {
    if (!g_list || header->hwndFrom != g_list) return false;
    *result = 0;
    switch (header->code) {
        case LVN_GETDISPINFOA: {
            NMLVDISPINFOA* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
            if (!(info->item.mask & LVIF_TEXT)) return true;
            const RunHistoryEntry& entry = TheRunHistory()[info->item.iItem];  // items are in table order
            // Static because the list reads pszText after this handler returns.
            static char text[200];  // must outlive the notification
            if (info->item.iSubItem == 0) {
                snprintf(text, sizeof text, "%s", entry.name);
            } else {
                time_t when = entry.time;
                struct tm* local = localtime(&when);
                // The time takes at most 120 characters, leaving room for the mark that follows
                // it. When localtime fails, n is 0 and only the mark is shown.
                size_t n = local ? strftime(text, 121, "%a %Y-%m-%d %H:%M:%S", local) : 0;
                snprintf(text + n, sizeof text - n, "%s", RunMark(entry.runId));
            }
            info->item.pszText = text;
            return true;
        }
        case NM_RCLICK:
            RequestPopupMenu(POPUP_CLOSE_ALL);
            return true;
        case NM_DBLCLK:
            return true;
    }
    return false;
}
