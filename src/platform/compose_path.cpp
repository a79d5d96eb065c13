// Path composition shared by both backends.
#include <stdio.h>
#include <string.h>

#include "platform/platform.h"

namespace plat {

void ComposePath(char* out, size_t cap, const char* folder, const char* relative) {
    if (cap == 0) return;
    snprintf(out, cap, "%s%s", folder, relative);
    // Only the relative part is respelled: the folder is in the host's form already.
    for (char* p = out + strnlen(folder, cap - 1); *p; p++)
        if (*p == '/') *p = kSep;
}

}  // namespace plat
