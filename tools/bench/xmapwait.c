/* Starts a program and prints the milliseconds until the X server maps a
 * top-level window with the given title: the moment a user sees it.
 * Usage: xmapwait TITLE TIMEOUT_MS PROGRAM [ARGS...]
 * The program is left running; its process id goes to the second line. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static int has_title(Display* display, Window window, const char* title) {
    char* name = NULL;
    int match = XFetchName(display, window, &name) && name && strcmp(name, title) == 0;
    if (name) XFree(name);
    return match;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: xmapwait TITLE TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const char* title = argv[1];
    double timeout = atof(argv[2]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xmapwait: cannot open the display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    double start = now_ms();
    pid_t child = fork();
    if (child == 0) {
        /* Keep the program off our output, so a reader of it sees its end. */
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(ConnectionNumber(display));
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && has_title(display, event.xmap.window, title)) {
                printf("%.1f\n%d\n", now_ms() - start, (int)child);
                return 0;
            }
        }
        double left = timeout - (now_ms() - start);
        if (left <= 0) break;
        poll(&fd, 1, (int)left + 1);
    }
    printf("timeout\n%d\n", (int)child);
    return 1;
}
