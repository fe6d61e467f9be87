#pragma once
// What an INDI server sends, read before libindi's reader sees a byte of it.
//
// libindi's XML reader recurses once an element deep without a limit, grows an element
// as long as it lasts, keeps every device message it is sent, and reads any text as a
// number ("abc" as 0, "0x10" as 16). So the bytes pass through this reader first. It
// takes the stream one whole top-level element at a time and hands on only elements
// that are well formed, nested at most maxNesting deep and at most maxElementBytes long;
// a server past a limit, or sending a BLOB (RYX asks for none), is read no further. It
// takes the device messages out (the <message> element and the message attribute of
// the others) and hands them over itself, and replaces a number that is not a plain
// decimal or sexagesimal one by "nan", saying so (and a sexagesimal one by its decimal,
// the only form libindi reads right). What is malformed is dropped, and the
// stream read on from the next element. Plain C++: no Qt, no sockets.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telescope {

inline constexpr int maxNesting = 16;
inline constexpr std::size_t maxElementBytes = std::size_t{1} << 20;

// Why a server is read no further.
enum class StreamLimit { None, Nesting, ElementSize, Blob };

// A device's message: its device (empty for the server's own), the time the server
// gave it, and its text, entities read, cut to 1000 bytes.
struct ServerMessage {
    std::string device;
    std::string timestamp;
    std::string text;
};

// A number that is not one, as sent (cut to 40 bytes), with where it was.
struct UnreadableNumber {
    std::string device;
    std::string property;
    std::string element;
    std::string text;
};

struct ReaderOutput {
    std::string forward; // whole elements, for libindi, appended
    std::vector<ServerMessage> messages;
    std::vector<UnreadableNumber> unreadable;
    bool dropped = false; // something malformed was dropped
};

// A number as a server may write it: a plain decimal ("-12.5", "1.5e-05") or a
// sexagesimal one with colons ("-12:30", "5:30:00.5"), finite. Surrounding white space
// is allowed.
std::optional<double> readIndiNumber(std::string_view text);

class ServerReader {
public:
    // Reads the next bytes; what they complete goes to out. Once a limit is passed,
    // nothing more is read.
    void read(std::string_view bytes, ReaderOutput &out);
    StreamLimit limit() const { return limit_; }

private:
    enum class State {
        Between,      // between elements
        SkipToTag,    // after something malformed, up to the next '<'
        TagOpen,      // after '<'
        StartName,    // a start tag's name
        InTag,        // within a start tag, between attributes
        AttrName,
        AfterAttrName,
        BeforeValue,
        Value,        // within an attribute's quotes
        EmptyEnd,     // after a start tag's '/'
        Content,      // within an element
        EndName,      // an end tag's name
        AfterEndName, // white space before an end tag's '>'
        Entity,       // after '&'
    };
    struct Attribute {
        std::string name;
        std::string value; // as written, entities not read
        std::size_t begin = 0, end = 0; // its place in the element, white space before it included
    };
    struct Splice {
        std::size_t begin = 0, end = 0;
        std::string with;
    };

    void step(char c, ReaderOutput &out);
    void inTag(char c, ReaderOutput &out);
    void malformed(char c, ReaderOutput &out);
    void startTagDone(bool empty, ReaderOutput &out);
    void endTagDone(ReaderOutput &out);
    void elementDone(ReaderOutput &out);
    std::string attribute(const std::vector<Attribute> &attributes, std::string_view name) const;

    StreamLimit limit_ = StreamLimit::None;
    State state_ = State::Between;
    State afterEntity_ = State::Content;
    std::string element_;            // the top-level element so far
    std::vector<std::string> open_;  // the names of the elements open
    std::string name_;               // the tag or attribute name being read
    std::string entity_;
    char quote_ = 0;
    // After something malformed: only an INDI element starts the stream again.
    bool resync_ = false;
    std::vector<Attribute> attributes_; // of the start tag being read
    std::vector<Attribute> outer_;      // of the top-level element
    std::vector<Splice> splices_;
    std::vector<ServerMessage> messages_;
    std::vector<UnreadableNumber> unreadable_;
    // A number element's text: where it starts in the element, and where it was.
    bool inNumber_ = false;
    std::size_t numberBegin_ = 0;
    std::string numberName_;
};

} // namespace telescope
