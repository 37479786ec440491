/* Starts a program and reports how long its window captioned NAME took to map, and the
 * program's peak resident memory once that window has had SETTLE_MS to paint.
 * Usage: bench_startup NAME SETTLE_MS PROGRAM [ARG...]
 * Prints "<milliseconds to map> <peak kB>". The wait is on the server's MapNotify rather than
 * polling, so its resolution is that of the clock. The server must run no window manager:
 * a top-level window then maps as soon as its client asks, and is viewable at once. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Generous: a program run under callgrind takes some fifty times longer to start. */
enum { TimeoutMs = 120000 };

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* A window may be gone by the time its name is asked for; that is not an error here. */
static int ignore_errors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

/* True when the window's name property equals name, whatever its encoding type. */
static int has_name(Display *display, Window window, Atom property, const char *name)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *value = NULL;
    int same = 0;
    if (XGetWindowProperty(display, window, property, 0, 256, False, AnyPropertyType, &type,
                           &format, &count, &after, &value) == Success &&
        value && format == 8)
        same = count == strlen(name) && memcmp(value, name, count) == 0;
    if (value)
        XFree(value);
    return same;
}

static long peak_kb(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/status", (long)pid);
    FILE *status = fopen(path, "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, status))
        if (sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    fclose(status);
    return kb;
}

static void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    while (waitpid(pid, NULL, 0) < 0 && errno == EINTR)
        ;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: bench_startup NAME SETTLE_MS PROGRAM [ARG...]\n");
        return 2;
    }
    const char *name = argv[1];
    const long settle_ms = strtol(argv[2], NULL, 10);
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "bench_startup: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    const Window root = DefaultRootWindow(display);
    const Atom wm_name = XA_WM_NAME;
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    /* Selected before the program starts, so its map cannot be missed. */
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = now_ms();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("bench_startup: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        perror("bench_startup: exec");
        _exit(127);
    }

    double mapped = -1;
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    while (mapped < 0) {
        while (XPending(display) && mapped < 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root &&
                (has_name(display, event.xmap.window, net_wm_name, name) ||
                 has_name(display, event.xmap.window, wm_name, name)))
                mapped = now_ms();
        }
        if (mapped >= 0)
            break;
        const int left = (int)(start + TimeoutMs - now_ms());
        const int ended = waitpid(pid, NULL, WNOHANG) == pid;
        if (left <= 0 || ended) {
            fprintf(stderr, "bench_startup: no window named %s mapped\n", name);
            if (!ended)
                stop(pid);
            return 1;
        }
        poll(&connection, 1, left < 100 ? left : 100);
    }

    const struct timespec settle = {settle_ms / 1000, (settle_ms % 1000) * 1000000L};
    nanosleep(&settle, NULL);
    const long kb = peak_kb(pid);
    stop(pid);
    XCloseDisplay(display);
    if (kb < 0) {
        fprintf(stderr, "bench_startup: %s ended before its memory could be read\n", argv[3]);
        return 1;
    }
    printf("%.3f %ld\n", mapped - start, kb);
    return 0;
}
