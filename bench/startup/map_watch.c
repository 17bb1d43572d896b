/* Starts a program and reports how long it took from exec to its first mapped top-level
 * window and to that window's first frame drawn in full, and its memory a while later.
 *
 *   startup_map_watch [-r MS] [-k] [-t SECONDS] -- program args...
 *
 * -r MS       read the memory MS milliseconds after the map (default 2000)
 * -k          keep the program running and print its pid (otherwise it gets SIGTERM)
 * -t SECONDS  give up when no window was mapped by then (default 30)
 *
 * Prints one line of name=value fields:
 *   map_ms, paint_ms   exec to the map, and to the moment the X server had received pixels
 *                      covering the whole window (seen through the DAMAGE extension, so
 *                      nothing in the program is needed and any build can be measured; -1
 *                      when no full frame came within the time limit)
 *   map_cpu_ms, paint_cpu_ms
 *                      processor time all its threads had used by then (less disturbed by a
 *                      busy machine than the wall time)
 *   rss_kb, pss_kb, private_kb, dirty_kb
 *                      resident, proportional, private (clean + dirty) and private dirty
 *                      memory from /proc/PID/smaps_rollup, read -r milliseconds after the
 *                      map. Pss and private memory depend on which other processes map the
 *                      same libraries at the time; private dirty memory (the heap, decoded
 *                      pictures, written data) does not
 *   curl_at_map, curl_later
 *                      1 when a libcurl was mapped into the program at the map, and at the
 *                      memory reading
 *   pid
 * Exit status 1 when no window appeared. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Memory {
    long rss, pss, privateKb, privateDirty;
};

static struct Memory MemoryKb(pid_t pid) {
    struct Memory m = {-1, -1, -1, -1};
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return m;
    char line[256];
    long privateClean = -1;
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "Rss:", 4) == 0)
            m.rss = strtol(line + 4, NULL, 10);
        else if (strncmp(line, "Pss:", 4) == 0)
            m.pss = strtol(line + 4, NULL, 10);
        else if (strncmp(line, "Private_Clean:", 14) == 0)
            privateClean = strtol(line + 14, NULL, 10);
        else if (strncmp(line, "Private_Dirty:", 14) == 0)
            m.privateDirty = strtol(line + 14, NULL, 10);
    }
    fclose(f);
    if (privateClean >= 0 && m.privateDirty >= 0)
        m.privateKb = privateClean + m.privateDirty;
    return m;
}

/* Whether a libcurl is mapped into the process. */
static int CurlMapped(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/maps", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    char line[4096];
    int found = 0;
    while (!found && fgets(line, sizeof line, f)) {
        const char* name = strrchr(line, '/');
        found = name && strncmp(name + 1, "libcurl", 7) == 0;
    }
    fclose(f);
    return found;
}

/* Processor time of every thread of the process so far, in milliseconds. */
static double CpuMs(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks)
        return -1;
    double total = 0;
    struct dirent* task;
    while ((task = readdir(tasks)) != NULL) {
        if (task->d_name[0] == '.')
            continue;
        char statPath[320];
        snprintf(statPath, sizeof statPath, "/proc/%d/task/%s/schedstat", (int)pid, task->d_name);
        FILE* f = fopen(statPath, "r");
        unsigned long long ns = 0;
        if (f) {
            if (fscanf(f, "%llu", &ns) == 1)
                total += ns / 1e6;
            fclose(f);
        }
    }
    closedir(tasks);
    return total;
}

static void SleepMs(long ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

/* A window may be gone before a request about it arrives; that is no reason to stop. */
static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char* argv[]) {
    long rssAfterMs = 2000;
    int keep = 0;
    double timeoutS = 30;
    int opt;
    while ((opt = getopt(argc, argv, "r:kt:")) != -1) {
        switch (opt) {
        case 'r':
            rssAfterMs = atol(optarg);
            break;
        case 'k':
            keep = 1;
            break;
        case 't':
            timeoutS = atof(optarg);
            break;
        default:
            fprintf(stderr, "usage: %s [-r MS] [-k] [-t SECONDS] -- program args...\n", argv[0]);
            return 2;
        }
    }
    if (optind >= argc) {
        fprintf(stderr, "no program given\n");
        return 2;
    }

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    int damageEvent, damageError;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    /* Every creation and map of a top-level window is an event on the root's substructure.
     * Damage is tracked from a window's creation on, so no drawing can slip past. */
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);

    const double start = Now();
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[optind], argv + optind);
        perror("exec");
        _exit(127);
    }

    double mappedAt = -1, cpuAtMap = -1, paintedAt = -1, cpuAtPaint = -1;
    int curlAtMap = -1;
    Window mapped = None;
    double mappedArea = 0, drawnArea = 0;
    int width = 0, height = 0;
    struct pollfd pfd = {ConnectionNumber(display), POLLIN, 0};
    while (paintedAt < 0) {
        while (paintedAt < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
            } else if (event.type == MapNotify && !event.xmap.override_redirect && mapped == None) {
                mappedAt = Now();
                cpuAtMap = CpuMs(pid);
                curlAtMap = CurlMapped(pid);
                mapped = event.xmap.window;
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, mapped, &attributes)) {
                    width = attributes.width;
                    height = attributes.height;
                    mappedArea = (double)width * height;
                }
            } else if (event.type == damageEvent + XDamageNotify && mapped != None) {
                const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
                if (damage->drawable != mapped)
                    continue;
                /* Areas may overlap; their sum reaching the window's area is taken as the
                 * first full frame (a program draws its first frame in one go). */
                int x0 = damage->area.x < 0 ? 0 : damage->area.x;
                int y0 = damage->area.y < 0 ? 0 : damage->area.y;
                int x1 = damage->area.x + damage->area.width;
                int y1 = damage->area.y + damage->area.height;
                x1 = x1 > width ? width : x1;
                y1 = y1 > height ? height : y1;
                if (x1 > x0 && y1 > y0)
                    drawnArea += (double)(x1 - x0) * (y1 - y0);
                if (mappedArea > 0 && drawnArea >= mappedArea) {
                    paintedAt = Now();
                    cpuAtPaint = CpuMs(pid);
                }
            }
        }
        if (paintedAt >= 0)
            break;
        const double left = timeoutS * 1e3 - (Now() - start);
        if (left <= 0 || waitpid(pid, NULL, WNOHANG) == pid)
            break;
        poll(&pfd, 1, left < 50 ? (int)left : 50);
    }
    if (mappedAt < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
        fprintf(stderr, "no window was mapped\n");
        return 1;
    }

    const double waitMs = mappedAt + rssAfterMs - Now();
    if (waitMs > 0)
        SleepMs((long)waitMs);
    const struct Memory memory = MemoryKb(pid);
    const int curlLater = CurlMapped(pid);
    printf("map_ms=%.1f paint_ms=%.1f map_cpu_ms=%.1f paint_cpu_ms=%.1f rss_kb=%ld pss_kb=%ld "
           "private_kb=%ld dirty_kb=%ld curl_at_map=%d curl_later=%d pid=%d\n",
           mappedAt - start, paintedAt < 0 ? -1 : paintedAt - start, cpuAtMap, cpuAtPaint,
           memory.rss, memory.pss, memory.privateKb, memory.privateDirty, curlAtMap, curlLater,
           (int)pid);
    fflush(stdout);
    if (!keep) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 100 && waitpid(pid, NULL, WNOHANG) == 0; ++i)
            SleepMs(50);
        if (waitpid(pid, NULL, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, NULL, 0);
        }
    }
    XCloseDisplay(display);
    return 0;
}
