/* Starts a program and reports how long it took from exec to its first mapped top-level
 * window, and its resident memory a while later.
 *
 *   startup_map_watch [-r MS] [-k] [-t SECONDS] -- program args...
 *
 * -r MS       read the resident memory MS milliseconds after the map (default 2000)
 * -k          keep the program running and print its pid (otherwise it gets SIGTERM)
 * -t SECONDS  give up when no window was mapped by then (default 30)
 *
 * Prints one line: "map_ms=<float> cpu_ms=<float> rss_kb=<int> pid=<int>", cpu_ms being the
 * processor time all its threads had used by the map (less disturbed by a busy machine than
 * the wall time). Exit status 1 when no window appeared. */
#define _GNU_SOURCE
#include <X11/Xlib.h>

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

static long ResidentKb(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0) {
            kb = strtol(line + 6, NULL, 10);
            break;
        }
    fclose(f);
    return kb;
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
    /* Every map of a top-level window is a MapNotify on the root's substructure. */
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

    double mappedAt = -1;
    double cpuAtMap = -1;
    struct pollfd pfd = {ConnectionNumber(display), POLLIN, 0};
    while (mappedAt < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                mappedAt = Now();
                cpuAtMap = CpuMs(pid);
                break;
            }
        }
        if (mappedAt >= 0)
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

    SleepMs(rssAfterMs);
    const long rss = ResidentKb(pid);
    printf("map_ms=%.1f cpu_ms=%.1f rss_kb=%ld pid=%d\n", mappedAt - start, cpuAtMap, rss,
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
