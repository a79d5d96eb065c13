// The updater. Not built yet: it logs that.
#pragma once

void CheckForUpdates();
