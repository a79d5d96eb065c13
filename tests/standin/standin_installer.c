/* Stands in for a downloaded installer in end-to-end tests: it takes its time
   like a real one, then writes the parameters it was started with into
   standin-ran.txt beside itself and ends with exit code 0. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    Sleep(2000);
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    if (length == 0 || length >= sizeof path) return 2;
    char* name = strrchr(path, '\\');
    if (!name || (size_t)(name + 1 - path) + sizeof "standin-ran.txt" > sizeof path) return 2;
    strcpy(name + 1, "standin-ran.txt");
    FILE* out = fopen(path, "w");
    if (!out) return 3;
    fprintf(out, "%s\n", GetCommandLineA());
    fclose(out);
    return 0;
}
