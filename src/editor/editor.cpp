#include "editor/editor.h"

#include "exec/log.h"

void CreateTabEditor(int tabIndex) { LogMessage("\r\nThe editor is not built yet (tab %d)", tabIndex); }
