#include "editor/editor.h"

#include "base/log.h"

void CreateTabEditor(int tabIndex) { LogMessage("\r\nThe editor is not built yet (tab %d)", tabIndex); }
