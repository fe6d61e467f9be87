#pragma once
// The bytes between an INDI server and libindi's client, through RYX.
//
// libindi's client connects to a host and port of its own choosing and reads what
// comes with a reader that has no limits (see serverreader.h). So RYX connects to the
// server itself and gives libindi a listener of its own to connect to instead: on
// 127.0.0.1 only, on a port the system picks, for one connection alone, the one from
// this very process, and closed once that is made. What the server sends goes through
// ServerReader on its way to libindi; what libindi writes goes to the server as it is.
// Each direction holds at most a few hundred kilobytes: a server faster than the
// program is read more slowly, never into memory without end. Plain POSIX sockets on
// a thread of the relay's own.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "telescope/serverreader.h"

namespace telescope {

class ServerRelay {
public:
    // Called on the relay's thread.
    struct Listener {
        std::function<void(ServerMessage)> message;
        std::function<void(UnreadableNumber)> unreadable;
        // Something malformed was dropped: once a connection.
        std::function<void()> dropped;
        // The server passed a limit and is read no further; the relay ends.
        std::function<void(StreamLimit)> limit;
        // True while what was read waits to be taken: the server is read no further
        // until it has been.
        std::function<bool()> congested;
    };

    explicit ServerRelay(Listener listener);
    // Stops.
    ~ServerRelay();
    ServerRelay(const ServerRelay &) = delete;
    ServerRelay &operator=(const ServerRelay &) = delete;

    // Connects to the server (IPv4, as libindi does) within timeoutMs and opens the
    // listener for the client. False when the server cannot be reached.
    bool open(const std::string &host, int port, int timeoutMs);
    // Where the client is to connect, on 127.0.0.1.
    int clientPort() const { return clientPort_; }
    // Relays on a thread of its own until either side closes or stop().
    void start();
    // Ends the relay: what the client wrote before goes to the server first (within a
    // second), then both connections are closed. Waits for the thread.
    void stop();

private:
    void run();
    bool acceptClient();
    void pump();
    void drain();
    void closeAll();

    Listener listener_;
    int server_ = -1;
    int listening_ = -1;
    int client_ = -1;
    int clientPort_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    ServerReader reader_;
    bool droppedSaid_ = false;
    std::string toServer_; // what libindi wrote that the server has yet to get
};

} // namespace telescope
