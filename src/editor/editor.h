// The code editor of a script tab. Not built yet: it logs that.
#pragma once

// Creates the editor of script tab tabIndex in editor mode.
void CreateTabEditor(int tabIndex);
