#include "app/page_layout.h"

#include "resources/resource.h"

namespace {

// One coordinate: w * width + h * height + offset.
struct Term {
    int w, h, offset;
    int At(int width, int height) const { return w * width + h * height + offset; }
};
constexpr Term Fixed(int v) { return {0, 0, v}; }
constexpr Term FromRight(int v) { return {1, 0, -v}; }
constexpr Term FromBottom(int v) { return {0, 1, -v}; }

struct Rule {
    int page;
    int id;
    Term x, y, width, height;
};

enum { kMain = 0, kNothing = 2, kSettings = 3, kSystem = 4 };

const Rule kRules[] = {
    {kMain, IDC_WEB_LIST, Fixed(12), Fixed(120), FromRight(40), FromBottom(120)},
    {kMain, IDC_WEB_SEARCH, Fixed(10), Fixed(90), Fixed(115), Fixed(20)},
    {kMain, IDC_WEB_SEARCH_BUTTON, Fixed(135), Fixed(90), Fixed(100), Fixed(20)},
    {kMain, IDC_WEB_RESULTS, Fixed(245), Fixed(90), Fixed(190), Fixed(20)},
    {kNothing, IDC_GITHUB_LABEL, FromRight(200), Fixed(5), Fixed(125), Fixed(20)},  // clear of Review
    {kNothing, IDC_REPO_ADDRESS, FromRight(200), Fixed(25), Fixed(125), Fixed(20)},
    {kNothing, IDC_DOWNLOAD, FromRight(70), Fixed(25), Fixed(70), Fixed(20)},
    {kNothing, IDC_REVIEW, FromRight(70), Fixed(5), Fixed(70), Fixed(20)},
    {kNothing, IDC_DOWNLOAD_FOLDER_LABEL, FromRight(200), Fixed(45), Fixed(200), Fixed(20)},
    {kNothing, IDC_DOWNLOAD_FOLDER, FromRight(200), Fixed(65), Fixed(200), Fixed(20)},
    {kSettings, IDC_PACKAGE_LIST, Fixed(140), Fixed(220), FromRight(240), FromBottom(240)},
    {kSettings, IDC_PACKAGE_KINDS, Fixed(10), Fixed(220), Fixed(115), FromBottom(240)},
    {kSettings, IDC_PACKAGE_SEARCH, Fixed(10), Fixed(190), Fixed(115), Fixed(20)},
    {kSettings, IDC_PACKAGE_SEARCH_BUTTON, Fixed(135), Fixed(190), Fixed(100), Fixed(20)},
    {kSettings, IDC_PACKAGE_REFRESH, Fixed(565), Fixed(190), Fixed(100), Fixed(20)},
    {kSettings, IDC_PACKAGE_RESULTS, Fixed(245), Fixed(190), Fixed(190), Fixed(20)},
    {kSystem, IDC_HISTORY_LIST, Fixed(10), Fixed(10), Fixed(490), Fixed(180)},
    {kSystem, IDC_LOG_PANE, Fixed(10), Fixed(200), FromRight(20), FromBottom(200)},
    {kScriptPage, IDC_RESTART, FromRight(100), Fixed(8), Fixed(90), Fixed(28)},
    {kScriptPage, IDC_DEBUG, FromRight(100), Fixed(48), Fixed(90), Fixed(28)},
    {kScriptPage, IDC_CLEAR, FromRight(100), Fixed(88), Fixed(90), Fixed(28)},
    {kScriptPage, IDC_EDIT, FromRight(100), Fixed(148), Fixed(90), Fixed(28)},
    {kScriptPage, IDC_LOGS, FromRight(100), Fixed(188), Fixed(90), Fixed(28)},
    {kScriptPage, IDC_ARGS, FromRight(100), Fixed(228), Fixed(90), Fixed(28)},
    {kScriptPage, IDC_ARGS_LABEL, FromRight(130), Fixed(228), Fixed(30), Fixed(20)},
    {kScriptPage, IDC_CPU, FromRight(100), Fixed(268), Fixed(90), Fixed(28)},
    {kScriptPage, IDC_IMPORTS_LIST, FromRight(153), Fixed(308), Fixed(150), FromBottom(318)},
    {kScriptPage, IDC_OUTPUT, Fixed(7), Fixed(8), FromRight(160), FromBottom(8)},
};

}  // namespace

int PlacePageControls(int tabIndex, int width, int height, int countRight, int countBottom, ControlPlacement* out,
                      int cap) {
    int n = 0;
    auto put = [&](int id, int x, int y, int w, int h) {
        if (n < cap) out[n++] = {id, x, y, w, h};
    };
    if (tabIndex == TAB_SCRIPTS) {  // the Scripts page's lists hang below and beside its count box
        int listTop = countBottom + 20;
        int listHeight = height - listTop - 20;
        put(IDC_SCRIPT_LIST, 10, listTop, width - 160, listHeight);
        put(IDC_FOLDER_STRIP, countRight + 24, 2, width - (countRight + 24) - 50, countBottom + 16);
        put(IDC_IMPORTS_LIST, width - 145, listTop, 140, listHeight);
        for (int i = 0; i < 4; i++) put(IDC_BROWSE_FOLDER + i, width - 46, 2 + 22 * i, 44, 22);
        return n;
    }
    int page = tabIndex >= TAB_FIRST_SCRIPT ? kScriptPage : tabIndex;
    for (const Rule& rule : kRules)
        if (rule.page == page)
            put(rule.id, rule.x.At(width, height), rule.y.At(width, height), rule.width.At(width, height),
                rule.height.At(width, height));
    return n;
}
