// Starts a program and times it, from the moment before it is started to the moment
// the X server maps its first top-level window whose title begins with the given
// text, and then to the first drawing into that window. At each moment it reads the
// program's peak and current resident memory, then ends the program.
//
//   mapwatch [--timeout SECONDS] TITLE_PREFIX -- PROGRAM [ARGS...]
//
// Prints one line of name=value pairs, times in milliseconds and memory in KiB:
//   map_ms=... paint_ms=... hwm_map_kb=... rss_map_kb=... hwm_paint_kb=... pid=...
// paint_ms is -1 when no drawing was seen within two seconds of the map. Exits 1
// when no such window was mapped in time. With MAPWATCH_SMAPS set, the resident
// memory of each mapped file (and the heap) at the map goes to standard error.
//
// Both programs of a comparison go through the same watcher and the same X server,
// so whatever the watching costs falls on both alike.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// VmHWM and VmRSS of the process, in KiB; -1 when unreadable.
void readMemory(pid_t pid, long &hwm, long &rss)
{
    hwm = rss = -1;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            hwm = std::strtol(line.c_str() + 6, nullptr, 10);
        else if (line.rfind("VmRSS:", 0) == 0)
            rss = std::strtol(line.c_str() + 6, nullptr, 10);
    }
}

// Resident KiB per mapped file at this moment, the larger ones, to standard error.
void dumpMappings(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, name;
    std::vector<std::pair<long, std::string>> rows;
    std::map<std::string, long> rss;
    while (std::getline(in, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            const auto at = line.find('/') != std::string::npos ? line.find('/') : line.find('[');
            name = at == std::string::npos ? "[anon]" : line.substr(at);
        } else if (line.rfind("Rss:", 0) == 0) {
            rss[name] += std::strtol(line.c_str() + 4, nullptr, 10);
        }
    }
    for (const auto &[n, kb] : rss)
        rows.emplace_back(kb, n);
    std::sort(rows.rbegin(), rows.rend());
    for (const auto &[kb, n] : rows)
        if (kb >= 200)
            std::fprintf(stderr, "  %6ld KiB %s\n", kb, n.c_str());
}

std::string windowTitle(Display *dpy, Window w)
{
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    if (title.empty()) {
        char *name = nullptr;
        if (XFetchName(dpy, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    // A window may be gone before its title is asked for.
    return 0;
}

void endChild(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    double timeoutS = 30;
    int a = 1;
    if (a + 1 < argc && std::strcmp(argv[a], "--timeout") == 0) {
        timeoutS = std::atof(argv[a + 1]);
        a += 2;
    }
    if (a + 2 >= argc || std::strcmp(argv[a + 1], "--") != 0) {
        std::fprintf(stderr, "usage: mapwatch [--timeout SECONDS] TITLE_PREFIX -- PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string prefix = argv[a];
    char **command = argv + a + 2;

    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "mapwatch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);

    // Damage on the root window reports drawing into every window on the screen.
    int damageEvent = 0, damageError = 0;
    Damage damage = 0;
    if (XDamageQueryExtension(dpy, &damageEvent, &damageError))
        damage = XDamageCreate(dpy, root, XDamageReportRawRectangles);
    XSync(dpy, False);

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("mapwatch: fork");
        return 2;
    }
    if (pid == 0) {
        execvp(command[0], command);
        std::fprintf(stderr, "mapwatch: cannot start %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }

    double mapMs = -1, paintMs = -1;
    long hwmMap = -1, rssMap = -1, hwmPaint = -1, rssPaint = -1;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    double deadline = start + timeoutS * 1e3;
    bool done = false;
    while (!done) {
        while (!done && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && mapMs < 0 && ev.xmap.event == root && !ev.xmap.override_redirect) {
                const double t = nowMs();
                if (windowTitle(dpy, ev.xmap.window).rfind(prefix, 0) == 0) {
                    mapMs = t - start;
                    readMemory(pid, hwmMap, rssMap);
                    if (std::getenv("MAPWATCH_SMAPS"))
                        dumpMappings(pid);
                    XWindowAttributes attr;
                    if (XGetWindowAttributes(dpy, ev.xmap.window, &attr)) {
                        wx = attr.x;
                        wy = attr.y;
                        ww = attr.width;
                        wh = attr.height;
                    }
                    deadline = nowMs() + 2000;
                    if (!damage)
                        done = true;
                }
            } else if (damage && ev.type == damageEvent + XDamageNotify && mapMs >= 0) {
                const auto *d = reinterpret_cast<XDamageNotifyEvent *>(&ev);
                const XRectangle &r = d->area;
                if (r.x < wx + ww && r.x + r.width > wx && r.y < wy + wh && r.y + r.height > wy) {
                    paintMs = nowMs() - start;
                    readMemory(pid, hwmPaint, rssPaint);
                    done = true;
                }
            }
        }
        if (done)
            break;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "mapwatch: %s ended before its window was mapped\n", command[0]);
            return 1;
        }
        const double left = deadline - nowMs();
        if (left <= 0)
            break;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left < 50 ? left + 1 : 50));
    }

    endChild(pid);
    if (mapMs < 0) {
        std::fprintf(stderr, "mapwatch: no window titled \"%s...\" within %.0f s\n", prefix.c_str(), timeoutS);
        return 1;
    }
    std::printf("map_ms=%.2f paint_ms=%.2f hwm_map_kb=%ld rss_map_kb=%ld hwm_paint_kb=%ld rss_paint_kb=%ld pid=%d\n",
                mapMs, paintMs, hwmMap, rssMap, hwmPaint, rssPaint, static_cast<int>(pid));
    XCloseDisplay(dpy);
    return 0;
}
