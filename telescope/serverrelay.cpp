#include "telescope/serverrelay.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telescope {

namespace {

// What each direction holds before its sender is read no further.
constexpr std::size_t bufferBytes = 256 * 1024;
// How long the client has to connect, and what is written on stopping may take.
constexpr int acceptMs = 10'000;
constexpr int drainMs = 1'000;
// How often the server is looked at again while the program has not yet taken what
// was read.
constexpr int congestedPollMs = 10;

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void tune(int fd)
{
    // Small messages (an abort among them) go out at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Connects within the time left; -1 when it cannot.
int connectTo(const sockaddr *address, socklen_t length, Clock::time_point deadline)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, address, length) == 0)
        return fd;
    if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (::poll(&p, 1, msLeft(deadline)) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
            && error == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

int portOf(const sockaddr_in &a)
{
    return ntohs(a.sin_port);
}

// Whether a connection to the listener comes from a socket of this process: one of
// its own descriptors is bound where the connection comes from and connected to the
// listener. Where /proc cannot be read nothing can be told, and the first connection
// is taken as before.
bool fromThisProcess(int accepted, int listenerPort)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(accepted, reinterpret_cast<sockaddr *>(&peer), &size) != 0 || peer.sin_family != AF_INET)
        return false;
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return true;
    bool found = false;
    while (const dirent *e = ::readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || fd == accepted)
            continue;
        sockaddr_in local{}, remote{};
        socklen_t l = sizeof local, r = sizeof remote;
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&local), &l) == 0
            && local.sin_family == AF_INET && local.sin_port == peer.sin_port
            && local.sin_addr.s_addr == peer.sin_addr.s_addr
            && ::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&remote), &r) == 0
            && portOf(remote) == listenerPort) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// Reads what there is into `into`, up to `room` bytes; false at the end or an error.
bool readSome(int fd, std::string &into, std::size_t room)
{
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, room), 0);
    if (n > 0) {
        into.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

// Writes what it can of `from`; false on an error.
bool writeSome(int fd, std::string &from)
{
    const ssize_t n = ::send(fd, from.data(), from.size(), MSG_NOSIGNAL);
    if (n >= 0) {
        from.erase(0, static_cast<std::size_t>(n));
        return true;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

ServerRelay::ServerRelay(Listener listener) : listener_(std::move(listener))
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

ServerRelay::~ServerRelay()
{
    stop();
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

bool ServerRelay::open(const std::string &host, int port, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    if (wake_[0] < 0 || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    for (const addrinfo *a = found; a && server_ < 0 && msLeft(deadline) > 0; a = a->ai_next)
        server_ = connectTo(a->ai_addr, a->ai_addrlen, deadline);
    ::freeaddrinfo(found);
    if (server_ < 0)
        return false;
    tune(server_);

    // The listener: loopback only, a port of the system's choosing, one connection.
    listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = 0;
    socklen_t size = sizeof local;
    if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::listen(listening_, 1) != 0
        || ::getsockname(listening_, reinterpret_cast<sockaddr *>(&local), &size) != 0) {
        closeAll();
        return false;
    }
    clientPort_ = portOf(local);
    return true;
}

void ServerRelay::start()
{
    if (server_ >= 0 && listening_ >= 0 && !thread_.joinable())
        thread_ = std::thread([this] { run(); });
}

void ServerRelay::stop()
{
    stopping_ = true;
    if (wake_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
    closeAll();
}

void ServerRelay::closeAll()
{
    closeFd(listening_);
    closeFd(client_);
    closeFd(server_);
}

void ServerRelay::run()
{
    if (acceptClient())
        pump();
    closeAll();
}

bool ServerRelay::acceptClient()
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(acceptMs);
    while (!stopping_ && msLeft(deadline) > 0) {
        pollfd p[2] = {{listening_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, msLeft(deadline)) <= 0 || (p[1].revents & POLLIN))
            continue;
        const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        if (!fromThisProcess(fd, clientPort_)) {
            // Another program on this machine: it gets nothing.
            ::close(fd);
            continue;
        }
        client_ = fd;
        tune(client_);
        closeFd(listening_);
        return true;
    }
    return false;
}

void ServerRelay::pump()
{
    std::string toClient, fromServer;
    std::string &toServer = toServer_;
    bool serverOpen = true;
    while (!stopping_) {
        const bool congested = listener_.congested && listener_.congested();
        const bool readServer = serverOpen && !congested && toClient.size() < bufferBytes;
        // A descriptor nothing is wanted from is left out, so that its hang-up does not
        // wake the loop again and again.
        const short serverEvents = static_cast<short>((readServer ? POLLIN : 0) | (toServer.empty() ? 0 : POLLOUT));
        const short clientEvents =
            static_cast<short>((toServer.size() < bufferBytes ? POLLIN : 0) | (toClient.empty() ? 0 : POLLOUT));
        pollfd p[3] = {
            {serverEvents ? server_ : -1, serverEvents, 0},
            {clientEvents ? client_ : -1, clientEvents, 0},
            {wake_[0], POLLIN, 0},
        };
        if (::poll(p, 3, congested ? congestedPollMs : -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (p[2].revents & POLLIN)
            break;
        if (readServer && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            fromServer.clear();
            serverOpen = readSome(server_, fromServer, bufferBytes);
            ReaderOutput out;
            reader_.read(fromServer, out);
            toClient += out.forward;
            for (ServerMessage &m : out.messages)
                if (listener_.message)
                    listener_.message(std::move(m));
            for (UnreadableNumber &u : out.unreadable)
                if (listener_.unreadable)
                    listener_.unreadable(std::move(u));
            if (out.dropped && !droppedSaid_) {
                droppedSaid_ = true;
                if (listener_.dropped)
                    listener_.dropped();
            }
            if (reader_.limit() != StreamLimit::None) {
                if (listener_.limit)
                    listener_.limit(reader_.limit());
                return;
            }
        }
        if ((p[0].revents & POLLOUT) && !writeSome(server_, toServer))
            return;
        if ((p[1].revents & (POLLIN | POLLHUP | POLLERR)) && !readSome(client_, toServer, bufferBytes - toServer.size())) {
            // libindi has let go: what it wrote last still goes out.
            while (!toServer.empty() && writeSome(server_, toServer)) {
                pollfd out{server_, POLLOUT, 0};
                if (::poll(&out, 1, drainMs) != 1)
                    break;
            }
            return;
        }
        if ((p[1].revents & POLLOUT) && !writeSome(client_, toClient))
            return;
        // The server has closed: once libindi has what came before, it is told by the
        // end of its own connection.
        if (!serverOpen && toClient.empty())
            return;
    }
    drain();
}

void ServerRelay::drain()
{
    // What libindi wrote before it was stopped (an abort, on a program's way out) is
    // sent before the connection ends: it has let go by now, so its end comes soon.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(drainMs);
    bool clientOpen = client_ >= 0;
    while (msLeft(deadline) > 0 && (clientOpen || !toServer_.empty())) {
        pollfd p[2] = {{clientOpen ? client_ : -1, POLLIN, 0},
                       {toServer_.empty() ? -1 : server_, POLLOUT, 0}};
        if (::poll(p, 2, msLeft(deadline)) < 0 && errno != EINTR)
            return;
        if (clientOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR)))
            clientOpen = readSome(client_, toServer_, bufferBytes);
        if ((p[1].revents & (POLLOUT | POLLHUP | POLLERR)) && !writeSome(server_, toServer_))
            return;
    }
}

} // namespace telescope
