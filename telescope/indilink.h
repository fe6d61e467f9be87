#pragma once
// The connection to an INDI server, through libindi's client library.
//
// The library reads the server on a thread of its own and calls back on it, with
// properties whose storage that thread keeps rewriting; connecting can block for
// seconds. So the link copies every value inside the callback into plain events and
// queues them, and runs connecting and disconnecting on a thread of its own as well.
// Whoever owns the link takes the events on its own thread, when woken. Nothing of
// libindi shows in this header.
//
// libindi never reads the server itself: it reads it through a relay of RYX's own
// (serverrelay.h), which bounds what a server may send, takes the device messages out
// (libindi would keep every one) and reads the numbers first.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "telescope/serverreader.h"

namespace telescope {

enum class PropertyKind { Number, Switch, Text, Light, Other };
enum class PropertyState { Idle, Ok, Busy, Alert };

struct Element {
    std::string name;
    double number = 0.0;  // a number's value
    double min = 0.0;     // a number's range as the server declares it
    double max = 0.0;
    bool on = false;      // a switch
    std::string text;     // a text
};

// One property as the server last described it, copied.
struct PropertyCopy {
    std::string device;
    std::string name;
    PropertyKind kind = PropertyKind::Other;
    PropertyState state = PropertyState::Idle;
    std::vector<Element> elements;

    const Element *find(std::string_view element) const;
    // A switch's element that is on; empty when none is.
    std::string onElement() const;
};

struct LinkEvent {
    enum class Kind {
        ServerConnected, // the connection is up; what the server sends follows
        ConnectFinished, // the attempt is over: ok, or the server could not be reached
        ServerLost,      // the server closed the connection or went away
        Defined,         // property: a new property
        Updated,         // property: new values
        Removed,         // property (device and name): gone
        DeviceRemoved,   // property.device: the device and all its properties gone
        Message,         // property.device, text: a device's own message
        BadData,         // something the server sent could not be read, and was dropped
        Unreadable,      // property (device, name), text "ELEMENT=as sent": not a number
        LimitPassed,     // limit: the server is read no further, and the connection ends
    };
    Kind kind = Kind::Message;
    // The connection the event belongs to, as connectToServer numbered it.
    int connection = 0;
    bool ok = false;
    PropertyCopy property;
    std::string text;
    StreamLimit limit = StreamLimit::None;
};

class IndiLink {
public:
    // wake is called, on any thread, when events wait to be taken: once, until
    // takeEvents() has taken them.
    explicit IndiLink(std::function<void()> wake);
    // Disconnects and waits for the library's threads to end.
    ~IndiLink();
    IndiLink(const IndiLink &) = delete;
    IndiLink &operator=(const IndiLink &) = delete;

    // Starts connecting (dropping any connection there is) and returns at once, with
    // the number the new connection's events carry. timeoutMs bounds the attempt.
    int connectToServer(const std::string &host, int port, int timeoutMs);
    // Drops the connection, returning at once.
    void disconnectFromServer();

    std::vector<LinkEvent> takeEvents();

    // Sends new values of a device's property on the connection numbered so, as
    // connectToServer returned it: a send for a connection that has since been dropped
    // or replaced is dropped, so that nothing meant for one server reaches another.
    // Only the elements given are sent: for a switch of one-of-many, the one to turn
    // on. Not before the connection's ConnectFinished: until then the library is still
    // writing its own request, and the two would mix on the wire.
    void sendNumbers(int connection, const std::string &device, const std::string &property,
                     const std::vector<std::pair<std::string, double>> &values);
    void sendSwitches(int connection, const std::string &device, const std::string &property,
                      const std::vector<std::pair<std::string, bool>> &values);
    void sendTexts(int connection, const std::string &device, const std::string &property,
                   const std::vector<std::pair<std::string, std::string>> &values);

    struct Client;

private:
    std::unique_ptr<Client> client_;
};

} // namespace telescope
