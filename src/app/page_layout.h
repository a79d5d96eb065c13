// Where the controls of each page go when the page is resized. Pure geometry,
// kept apart from the window code so it can be tested without a window.
#pragma once

struct ControlPlacement {
    int id;
    int x, y, width, height;
};

constexpr int kScriptPage = -1;  // any script tab

// Fills out with the placements for page tabIndex (kScriptPage for a script
// tab) in a client area of width x height; returns how many were written.
// scriptsCount is the Scripts page's count box (its right and bottom edge),
// which the lists there are placed against.
int PlacePageControls(int tabIndex, int width, int height, int countRight, int countBottom, ControlPlacement* out,
                      int cap);
