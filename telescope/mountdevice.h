#pragma once
// What RYX knows of the server and of the mount it took on one connection: the
// properties as last described, what the mount offers, and what has been said and
// sent. All of it belongs to one connection and goes with it at once (`= {}`).
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <QString>
#include <QStringList>

#include "core/pointing.h"
#include "telescope/indilink.h"
#include "telescope/mountstate.h"

namespace telescope {

// The standard properties of a mount that the program reads and sends.
inline constexpr char kCoordinates[] = "EQUATORIAL_EOD_COORD";
inline constexpr char kCoordSet[] = "ON_COORD_SET";
inline constexpr char kTrackState[] = "TELESCOPE_TRACK_STATE";
inline constexpr char kTrackMode[] = "TELESCOPE_TRACK_MODE";
inline constexpr char kAbort[] = "TELESCOPE_ABORT_MOTION";
inline constexpr char kPark[] = "TELESCOPE_PARK";
inline constexpr char kPierSide[] = "TELESCOPE_PIER_SIDE";
inline constexpr char kSite[] = "GEOGRAPHIC_COORD";
inline constexpr char kTime[] = "TIME_UTC";
inline constexpr char kConnection[] = "CONNECTION";
inline constexpr char kDriverInfo[] = "DRIVER_INFO";

// The mount's place of the date as it last reported it, and when (ms since 1970 UTC).
struct MountPlace {
    double raHours = 0.0;
    double decDeg = 0.0;
    qint64 utcMs = 0;
};

// The site the mount keeps: longitude east as it counts it (0..360), latitude, metres.
struct MountSite {
    double longitude = 0.0;
    double latitude = 0.0;
    double elevation = 0.0;
};

using Properties = std::map<std::string, PropertyCopy>;

// What the mount offers, as its properties declare it: each command is sent only
// where its property and element are there.
struct Capabilities {
    bool canGoto = false;  // a place of the date it takes
    bool canSync = false;
    bool canAbort = false;
    bool canPark = false;
    bool canUnpark = false;
    bool canTrackOn = false;
    bool canTrackOff = false;
    bool lunarTracking = false;
    bool trackingAtGoto = false; // a goto can be told to track where it arrives
    bool keepsSite = false;
    bool keepsTime = false;
    bool reportsPierSide = false;

    friend bool operator==(const Capabilities &, const Capabilities &) = default;
};

Capabilities capabilitiesOf(const Properties &properties);

// A property's values RYX reads, in range (a place the mount may be given, a site on
// Earth): values out of range, or not numbers, are not taken.
bool valuesInRange(const PropertyCopy &p);
// The mount's place from its coordinates, right ascension 24 h read as 0 h.
std::optional<MountPlace> placeOf(const PropertyCopy &coordinates, qint64 utcMs);

// Everything of one connection, reset at once when it ends.
struct DeviceState {
    std::string name; // the mount taken; empty while none is
    std::map<std::string, Properties> properties; // of every device the server has
    QStringList devices;                          // the server's mounts
    Capabilities capabilities;                    // of the mount taken
    std::optional<MountPlace> place;
    bool serverUp = false;
    bool askedToConnect = false;
    bool siteSent = false;
    bool siteAsked = false;
    bool timeSent = false;
    bool heard = false;         // the server has sent something
    bool badDataSaid = false;   // once a connection
    bool placeStale = false;    // the last report of the place could not be read
    bool placeReported = false; // a report of the place has come since its definition
    bool abortPending = false;  // an abort sent, its answer not yet come
    // Properties whose values just came unreadable, told already; a server naming ever
    // new ones cannot grow it without end.
    std::set<std::pair<std::string, std::string>> unreadable;
    QStringList log; // the mount's own messages
    QString whyLost;
    QString lastMessage;

    // The mount's property, or nothing while no mount is taken or it lacks it.
    const PropertyCopy *property(const char *propertyName) const;
    core::PierSide pierSide() const;
    std::optional<bool> tracking() const;
    bool parked() const;
    std::optional<MountSite> site() const;
    // What the state shown depends on, a goto of RYX's under way or not.
    MountFacts facts(bool moving) const;
    // Takes what the mount now offers, after a property of it changed.
    void refreshCapabilities();
};

} // namespace telescope
