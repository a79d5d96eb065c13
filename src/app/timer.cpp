// The periodic timer arrives with the hotkeys and the CPU meter; nothing polls yet.
#include "app/timer.h"

void StartTimer() {}
