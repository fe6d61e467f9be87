#include "telescope/indilink.h"

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <ctime>
#include <map>

#include <baseclient.h>
#include <basedevice.h>
#include <indiproperty.h>
#include <indipropertynumber.h>
#include <indipropertyswitch.h>
#include <indipropertytext.h>

#include "telescope/serverrelay.h"

namespace telescope {

const Element *PropertyCopy::find(std::string_view element) const
{
    for (const Element &e : elements)
        if (e.name == element)
            return &e;
    return nullptr;
}

std::string PropertyCopy::onElement() const
{
    for (const Element &e : elements)
        if (e.on)
            return e.name;
    return {};
}

namespace {

std::string textOf(const char *s)
{
    return s ? std::string(s) : std::string();
}

PropertyState stateOf(IPState s)
{
    switch (s) {
    case IPS_IDLE:
        break;
    case IPS_OK:
        return PropertyState::Ok;
    case IPS_BUSY:
        return PropertyState::Busy;
    case IPS_ALERT:
        return PropertyState::Alert;
    }
    return PropertyState::Idle;
}

// Everything the program reads of a property, taken while the library's thread
// holds still: on that thread, inside its callback.
PropertyCopy copyOf(const INDI::Property &p)
{
    PropertyCopy c;
    c.device = textOf(p.getDeviceName());
    c.name = textOf(p.getName());
    c.state = stateOf(p.getState());
    // Each widget's name, and what the fill takes from it.
    const auto copyWidgets = [&c](const auto *view, auto fill) {
        if (view)
            for (const auto &w : *view) {
                Element e;
                e.name = textOf(w.getName());
                fill(e, w);
                c.elements.push_back(std::move(e));
            }
    };
    switch (p.getType()) {
    case INDI_NUMBER:
        c.kind = PropertyKind::Number;
        copyWidgets(p.getNumber(), [](Element &e, const auto &w) {
            e.number = w.getValue();
            e.min = w.getMin();
            e.max = w.getMax();
        });
        break;
    case INDI_SWITCH:
        c.kind = PropertyKind::Switch;
        copyWidgets(p.getSwitch(), [](Element &e, const auto &w) { e.on = w.getState() == ISS_ON; });
        break;
    case INDI_TEXT:
        c.kind = PropertyKind::Text;
        copyWidgets(p.getText(), [](Element &e, const auto &w) { e.text = textOf(w.getText()); });
        break;
    case INDI_LIGHT:
        c.kind = PropertyKind::Light;
        break;
    default:
        break;
    }
    return c;
}

std::mutex registryMutex;
std::vector<IndiLink::Client *> registry;


// libindi's client: its callbacks copy what they are given and queue it.
struct Library final : INDI::BaseClient {
    explicit Library(IndiLink::Client &c) : client(c) {}
    IndiLink::Client &client;

    using INDI::BaseClient::newDevice;
    using INDI::BaseClient::newMessage;
    using INDI::BaseClient::newProperty;
    using INDI::BaseClient::removeDevice;
    using INDI::BaseClient::removeProperty;

    void serverConnected() override;
    void serverDisconnected(int) override;
    void newProperty(INDI::Property p) override;
    void updateProperty(INDI::Property p) override;
    void removeProperty(INDI::Property p) override;
    void removeDevice(INDI::BaseDevice d) override;
    void newMessage(INDI::BaseDevice d, int id) override;
    void newUniversalMessage(std::string message) override;
};

} // namespace

struct IndiLink::Client {
    struct Command {
        bool connect = false; // else disconnect
        std::string host;
        int port = 0;
        int timeoutMs = 0;
        int connection = 0;
    };

    std::function<void()> wake;

    std::mutex mutex; // guards what follows
    std::vector<LinkEvent> events;
    // Where in events the last new values of a property wait, while nothing else about
    // it has come since: newer values with the same state take their place. A server
    // that floods the program with positions gives it the latest, not every one.
    std::map<std::pair<std::string, std::string>, std::size_t> waitingUpdate;
    std::size_t queuedBytes = 0;
    bool wakePending = false;
    int current = 0;  // the connection that callbacks now belong to
    int numbered = 0; // the last number handed out
    std::optional<Command> pending;
    bool quit = false;
    std::condition_variable commanded;

    std::mutex sending; // one message at a time on the wire
    std::unique_ptr<Library> library;
    std::unique_ptr<ServerRelay> relay; // the control thread's
    std::thread control;

    explicit Client(std::function<void()> w) : wake(std::move(w)), library(std::make_unique<Library>(*this))
    {
        {
            std::lock_guard<std::mutex> lock(registryMutex);
            registry.push_back(this);
        }
        control = std::thread([this] { run(); });
    }

    ~Client()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        commanded.notify_all();
        control.join();
        // The library's own thread ends with it; until then its callbacks still find
        // this queue.
        library.reset();
        std::lock_guard<std::mutex> lock(registryMutex);
        registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
    }

    // A rough count of what an event holds, for how much waits.
    static std::size_t bytesOf(const LinkEvent &e)
    {
        std::size_t n = sizeof e + e.text.size() + e.property.device.size() + e.property.name.size();
        for (const Element &el : e.property.elements)
            n += sizeof el + el.name.size() + el.text.size();
        return n;
    }

    void push(LinkEvent e)
    {
        using K = LinkEvent::Kind;
        bool call = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            e.connection = current;
            const auto key = std::make_pair(e.property.device, e.property.name);
            if (e.kind == K::Updated) {
                const auto w = waitingUpdate.find(key);
                if (w != waitingUpdate.end() && events[w->second].property.state == e.property.state
                    && events[w->second].connection == e.connection) {
                    queuedBytes = queuedBytes - bytesOf(events[w->second]) + bytesOf(e);
                    events[w->second].property = std::move(e.property);
                    return;
                }
                waitingUpdate[key] = events.size();
            } else if (e.kind == K::DeviceRemoved) {
                std::erase_if(waitingUpdate, [&e](const auto &w) { return w.first.first == e.property.device; });
            } else if (e.kind == K::Defined || e.kind == K::Removed) {
                waitingUpdate.erase(key);
            } else if (e.kind != K::Message && e.kind != K::BadData && e.kind != K::Unreadable) {
                waitingUpdate.clear();
            }
            queuedBytes += bytesOf(e);
            events.push_back(std::move(e));
            call = !wakePending;
            wakePending = true;
        }
        if (call && wake)
            wake();
    }

    // Whether so much waits to be taken that the server is to be read no further for
    // now: the program's memory stays bounded whatever a server sends.
    bool congested()
    {
        constexpr std::size_t maxEvents = 10'000;
        constexpr std::size_t maxBytes = 8u << 20;
        std::lock_guard<std::mutex> lock(mutex);
        return events.size() > maxEvents || queuedBytes > maxBytes;
    }

    std::unique_ptr<ServerRelay> newRelay()
    {
        ServerRelay::Listener l;
        l.message = [this](ServerMessage m) {
            PropertyCopy c;
            c.device = std::move(m.device);
            push(LinkEvent::Kind::Message, std::move(c), (m.timestamp.empty() ? nowUtc() : m.timestamp) + ": " + m.text);
        };
        l.unreadable = [this](UnreadableNumber u) {
            PropertyCopy c;
            c.device = std::move(u.device);
            c.name = std::move(u.property);
            push(LinkEvent::Kind::Unreadable, std::move(c), u.element + "=" + u.text);
        };
        l.dropped = [this] { push(LinkEvent::Kind::BadData); };
        l.limit = [this](StreamLimit limit) {
            LinkEvent e;
            e.kind = LinkEvent::Kind::LimitPassed;
            e.limit = limit;
            push(std::move(e));
        };
        l.congested = [this] { return congested(); };
        return std::make_unique<ServerRelay>(std::move(l));
    }

    static std::string nowUtc()
    {
        const std::time_t t = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&t, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
        return text;
    }

    // Ends the connection there is, libindi's first, so that what it wrote last
    // (an abort on the way out) reaches the server through the relay.
    void dropConnection()
    {
        // After a lost server the library still counts itself connected until told
        // otherwise.
        if (library->isServerConnected())
            library->disconnectServer();
        if (relay) {
            relay->stop();
            relay.reset();
        }
    }

    void push(LinkEvent::Kind kind, PropertyCopy property = {}, std::string text = {}, bool ok = false)
    {
        LinkEvent e;
        e.kind = kind;
        e.property = std::move(property);
        e.text = std::move(text);
        e.ok = ok;
        push(std::move(e));
    }

    // Connecting and disconnecting, which block, on this thread; only the latest
    // command counts.
    void run()
    {
        for (;;) {
            Command c;
            {
                std::unique_lock<std::mutex> lock(mutex);
                commanded.wait(lock, [this] { return quit || pending; });
                if (quit)
                    break;
                c = *pending;
                pending.reset();
            }
            dropConnection();
            {
                std::lock_guard<std::mutex> lock(mutex);
                current = c.connect ? c.connection : 0;
            }
            if (!c.connect)
                continue;
            // RYX reaches the server; libindi reaches RYX's relay to it.
            relay = newRelay();
            bool ok = relay->open(c.host, c.port, c.timeoutMs);
            if (ok) {
                library->setServer("127.0.0.1", static_cast<unsigned>(relay->clientPort()));
                library->setConnectionTimeout(static_cast<uint32_t>(c.timeoutMs / 1000),
                                              static_cast<uint32_t>(c.timeoutMs % 1000) * 1000u);
                relay->start();
                ok = library->connectServer();
            }
            if (!ok)
                dropConnection();
            push(LinkEvent::Kind::ConnectFinished, {}, {}, ok);
        }
        dropConnection();
    }

    void command(Command c)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            pending = std::move(c);
        }
        commanded.notify_all();
    }

    void badData() { push(LinkEvent::Kind::BadData); }
};

namespace {

void Library::serverConnected()
{
    client.push(LinkEvent::Kind::ServerConnected);
}

void Library::serverDisconnected(int)
{
    client.push(LinkEvent::Kind::ServerLost);
}

void Library::newProperty(INDI::Property p)
{
    client.push(LinkEvent::Kind::Defined, copyOf(p));
}

void Library::updateProperty(INDI::Property p)
{
    client.push(LinkEvent::Kind::Updated, copyOf(p));
}

void Library::removeProperty(INDI::Property p)
{
    PropertyCopy c;
    c.device = textOf(p.getDeviceName());
    c.name = textOf(p.getName());
    client.push(LinkEvent::Kind::Removed, std::move(c));
}

void Library::removeDevice(INDI::BaseDevice d)
{
    PropertyCopy c;
    c.device = textOf(d.getDeviceName());
    client.push(LinkEvent::Kind::DeviceRemoved, std::move(c));
}

void Library::newMessage(INDI::BaseDevice d, int id)
{
    PropertyCopy c;
    c.device = textOf(d.getDeviceName());
    client.push(LinkEvent::Kind::Message, std::move(c), d.messageQueue(static_cast<size_t>(id)));
}

void Library::newUniversalMessage(std::string message)
{
    client.push(LinkEvent::Kind::Message, {}, std::move(message));
}

} // namespace

IndiLink::IndiLink(std::function<void()> wake) : client_(std::make_unique<Client>(std::move(wake))) {}

IndiLink::~IndiLink() = default;

int IndiLink::connectToServer(const std::string &host, int port, int timeoutMs)
{
    Client::Command c;
    c.connect = true;
    c.host = host;
    c.port = port;
    c.timeoutMs = std::max(timeoutMs, 1);
    {
        std::lock_guard<std::mutex> lock(client_->mutex);
        c.connection = ++client_->numbered;
    }
    const int n = c.connection;
    client_->command(std::move(c));
    return n;
}

void IndiLink::disconnectFromServer()
{
    client_->command(Client::Command{});
}

std::vector<LinkEvent> IndiLink::takeEvents()
{
    std::lock_guard<std::mutex> lock(client_->mutex);
    client_->wakePending = false;
    client_->waitingUpdate.clear();
    client_->queuedBytes = 0;
    return std::exchange(client_->events, {});
}

namespace {

// A property of the program's own, never the library's copy, which its thread may be
// rewriting, filled with the values and sent, while its connection is the one the
// library serves.
template <typename Property, typename Value, typename Fill, typename Send>
void sendOwn(IndiLink::Client &client, int connection, const std::string &device, const std::string &property,
             const std::vector<std::pair<std::string, Value>> &values, Fill fill, Send send)
{
    {
        std::lock_guard<std::mutex> lock(client.mutex);
        if (connection == 0 || connection != client.current || connection != client.numbered)
            return;
    }
    Property p(values.size());
    p.setDeviceName(device.c_str());
    p.setName(property.c_str());
    for (std::size_t i = 0; i < values.size(); ++i) {
        p[i].setName(values[i].first.c_str());
        fill(p[i], values[i].second);
    }
    std::lock_guard<std::mutex> lock(client.sending);
    send(*client.library, p);
}

} // namespace

void IndiLink::sendNumbers(int connection, const std::string &device, const std::string &property,
                           const std::vector<std::pair<std::string, double>> &values)
{
    sendOwn<INDI::PropertyNumber>(
        *client_, connection, device, property, values, [](auto &w, double v) { w.setValue(v); },
        [](Library &l, INDI::PropertyNumber &p) { l.sendNewNumber(p); });
}

void IndiLink::sendSwitches(int connection, const std::string &device, const std::string &property,
                            const std::vector<std::pair<std::string, bool>> &values)
{
    sendOwn<INDI::PropertySwitch>(
        *client_, connection, device, property, values, [](auto &w, bool on) { w.setState(on ? ISS_ON : ISS_OFF); },
        [](Library &l, INDI::PropertySwitch &p) { l.sendNewSwitch(p); });
}

void IndiLink::sendTexts(int connection, const std::string &device, const std::string &property,
                         const std::vector<std::pair<std::string, std::string>> &values)
{
    sendOwn<INDI::PropertyText>(
        *client_, connection, device, property, values, [](auto &w, const std::string &t) { w.setText(t); },
        [](Library &l, INDI::PropertyText &p) { l.sendNewText(p); });
}

} // namespace telescope

// libindi reports what it cannot read from a server (malformed XML) only in its log,
// through this function, and goes on. The program defines it, so those reports reach
// the user as a message instead of a terminal nobody watches; the library's other
// notes are for debugging it and are dropped. What the server sent is never shown:
// it may hold anything, a terminal's escape sequences among it.
extern "C" void IDLog(const char *format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // RYX_INDI_LOG=1 shows all of them on standard error, for finding what a server
    // does, control characters as "?".
    static const bool logAll = std::getenv("RYX_INDI_LOG") != nullptr;
    if (logAll) {
        for (char *c = text; *c; ++c)
            if ((static_cast<unsigned char>(*c) < 0x20 && *c != '\n' && *c != '\t') || *c == 0x7f)
                *c = '?';
        std::fputs(text, stderr);
    }
    static constexpr char badXml[] = "Bad XML from ";
    if (std::strncmp(text, badXml, sizeof badXml - 1) != 0)
        return;
    std::lock_guard<std::mutex> lock(telescope::registryMutex);
    for (telescope::IndiLink::Client *c : telescope::registry)
        c->badData();
}
