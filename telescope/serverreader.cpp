#include "telescope/serverreader.h"

#include "core/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace telescope {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A control character XML does not allow (tab, line feed and return it does).
bool isControl(unsigned code)
{
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || (code >= 0x7f && code <= 0x9f);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits from i on; returns where they end.
std::size_t digits(std::string_view s, std::size_t i)
{
    while (i < s.size() && isDigit(s[i]))
        ++i;
    return i;
}

// A decimal's shape: [+-] (D+[.D*] | .D+) [(e|E)[+-]D+].
bool decimalShape(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t whole = digits(s, i);
    bool any = whole > i;
    i = whole;
    if (i < s.size() && s[i] == '.') {
        const std::size_t fraction = digits(s, i + 1);
        any = any || fraction > i + 1;
        i = fraction;
    }
    if (!any)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const std::size_t exponent = digits(s, j);
        if (exponent == j)
            return false;
        i = exponent;
    }
    return i == s.size();
}

std::optional<double> finite(double v)
{
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> decimal(std::string_view s)
{
    if (!decimalShape(s))
        return std::nullopt;
    // strtod reads hexadecimal, "inf" and "nan" too; the shape has ruled them out.
    const std::string text(s);
    return finite(std::strtod(text.c_str(), nullptr));
}

// [+-] D+ : D+[.D*]  or  [+-] D+ : D+ : D+[.D*]
std::optional<double> sexagesimal(std::string_view s)
{
    std::size_t i = 0;
    const bool minus = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    double parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        const std::size_t end = digits(s, i);
        if (end == i)
            return std::nullopt;
        std::size_t stop = end;
        const bool last = stop >= s.size() || s[stop] != ':';
        if (last && stop < s.size() && s[stop] == '.')
            stop = digits(s, stop + 1);
        const std::optional<double> v = decimal(s.substr(i, stop - i));
        if (!v)
            return std::nullopt;
        parts[count++] = *v;
        i = stop;
        if (i >= s.size())
            break;
        if (s[i] != ':' || count == 3)
            return std::nullopt;
        ++i;
    }
    if (count < 2 || i != s.size())
        return std::nullopt;
    const double value = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    return finite(minus ? -value : value);
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A character reference's or a named entity's text, or nothing when XML has no such
// entity or the character is one the stream must not carry.
std::optional<std::string> entityText(const std::string &name)
{
    if (name == "amp")
        return "&";
    if (name == "lt")
        return "<";
    if (name == "gt")
        return ">";
    if (name == "quot")
        return "\"";
    if (name == "apos")
        return "'";
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x';
    const char *first = name.data() + (hex ? 2 : 1);
    const char *last = name.data() + name.size();
    unsigned code = 0;
    const auto [end, error] = std::from_chars(first, last, code, hex ? 16 : 10);
    if (first == last || end != last || error != std::errc() || code == 0 || code > 0x10ffff
        || (code >= 0xd800 && code <= 0xdfff) || isControl(code))
        return std::nullopt;
    std::string utf8;
    core::appendUtf8(utf8, code);
    return utf8;
}

// An attribute's value with its entities read (each was checked as it came).
std::string valueText(std::string_view raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::size_t semicolon = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        if (semicolon == std::string_view::npos) {
            out += raw[i];
            continue;
        }
        out += entityText(std::string(raw.substr(i + 1, semicolon - i - 1))).value_or(std::string());
        i = semicolon;
    }
    return out;
}

// The elements whose text is a number: a vector's numbers, as defined and as set.
bool isNumberVector(const std::string &name)
{
    return name == "defNumberVector" || name == "setNumberVector" || name == "newNumberVector";
}

// The elements INDI sends at the top: after something malformed, the stream is read
// on from the next of these, not from any '<' (one in a broken attribute would take
// the elements after it in).
bool isTopLevel(const std::string &name)
{
    const auto vector = [&name](std::string_view prefix) {
        return name.size() > prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0
               && name.compare(name.size() - 6, 6, "Vector") == 0;
    };
    return vector("def") || vector("set") || vector("new") || name == "message" || name == "delProperty"
           || name == "getProperties" || name == "pingRequest" || name == "pingReply" || name == "enableBLOB";
}

bool isBlob(const std::string &name)
{
    return name == "setBLOBVector" || name == "oneBLOB" || name == "newBLOBVector";
}

// Longest entity name read: "#x10FFFF" and the named ones fit.
constexpr std::size_t longestEntity = 10;
// Of an unreadable number, what is told; of a message, what is kept.
constexpr std::size_t shownNumberBytes = 40;
constexpr std::size_t keptMessageBytes = 1000;

// A text cut to at most `bytes`, never within a character, "…" after a cut.
std::string cut(std::string text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t at = bytes;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80)
        --at;
    text.resize(at);
    return text + "…";
}

} // namespace

std::optional<double> readIndiNumber(std::string_view text)
{
    const std::string_view t = trimmed(text);
    if (const std::optional<double> d = decimal(t))
        return d;
    return sexagesimal(t);
}

void ServerReader::read(std::string_view bytes, ReaderOutput &out)
{
    for (const char c : bytes) {
        if (limit_ != StreamLimit::None)
            return;
        step(c, out);
    }
}

std::string ServerReader::attribute(const std::vector<Attribute> &attributes, std::string_view name) const
{
    for (const Attribute &a : attributes)
        if (a.name == name)
            return valueText(a.value);
    return {};
}

void ServerReader::malformed(char c, ReaderOutput &out)
{
    out.dropped = true;
    element_.clear();
    open_.clear();
    attributes_.clear();
    outer_.clear();
    splices_.clear();
    messages_.clear();
    unreadable_.clear();
    inNumber_ = false;
    // The next element may start at this very '<'.
    state_ = State::SkipToTag;
    resync_ = true;
    if (c == '<') {
        state_ = State::TagOpen;
        element_ += c;
    }
}

void ServerReader::step(char c, ReaderOutput &out)
{
    const unsigned code = static_cast<unsigned char>(c);
    if (state_ != State::Between && state_ != State::SkipToTag) {
        if (isControl(code))
            return malformed(c, out);
        element_ += c;
        if (element_.size() > maxElementBytes) {
            limit_ = StreamLimit::ElementSize;
            return;
        }
    }
    switch (state_) {
    case State::Between:
        if (c == '<') {
            element_.assign(1, c);
            state_ = State::TagOpen;
        } else if (!isSpace(c)) {
            out.dropped = true;
            state_ = State::SkipToTag;
            resync_ = true;
        }
        return;
    case State::SkipToTag:
        if (c == '<') {
            element_.assign(1, c);
            state_ = State::TagOpen;
        }
        return;
    case State::TagOpen:
        if (c == '/' && !open_.empty()) {
            name_.clear();
            state_ = State::EndName;
        } else if (isNameStart(c) && !inNumber_) {
            name_.assign(1, c);
            state_ = State::StartName;
        } else {
            malformed(c, out);
        }
        return;
    case State::StartName:
        if (isNameChar(c)) {
            name_ += c;
            return;
        }
        if (resync_ && open_.empty()) {
            if (!isTopLevel(name_)) {
                element_.clear();
                state_ = State::SkipToTag;
                return;
            }
            resync_ = false;
        }
        if (open_.size() >= static_cast<std::size_t>(maxNesting)) {
            limit_ = StreamLimit::Nesting;
            return;
        }
        if (isBlob(name_)) {
            limit_ = StreamLimit::Blob;
            return;
        }
        open_.push_back(name_);
        attributes_.clear();
        state_ = State::InTag;
        // A name character would have gone with the name: what ends it is read as
        // within the tag.
        return inTag(c, out);
    case State::InTag:
        return inTag(c, out);
    case State::AttrName:
        if (isNameChar(c))
            attributes_.back().name += c;
        else if (isSpace(c))
            state_ = State::AfterAttrName;
        else if (c == '=')
            state_ = State::BeforeValue;
        else
            malformed(c, out);
        return;
    case State::AfterAttrName:
        if (c == '=')
            state_ = State::BeforeValue;
        else if (!isSpace(c))
            malformed(c, out);
        return;
    case State::BeforeValue:
        if (c == '"' || c == '\'') {
            quote_ = c;
            state_ = State::Value;
        } else if (!isSpace(c)) {
            malformed(c, out);
        }
        return;
    case State::Value:
        if (c == quote_) {
            attributes_.back().end = element_.size();
            state_ = State::InTag;
        } else if (c == '<') {
            malformed(c, out);
        } else {
            attributes_.back().value += c;
            if (c == '&') {
                entity_.clear();
                afterEntity_ = State::Value;
                state_ = State::Entity;
            }
        }
        return;
    case State::EmptyEnd:
        if (c == '>')
            startTagDone(true, out);
        else
            malformed(c, out);
        return;
    case State::Content:
        if (c == '<') {
            state_ = State::TagOpen;
        } else if (c == '&') {
            entity_.clear();
            afterEntity_ = State::Content;
            state_ = State::Entity;
        }
        return;
    case State::EndName:
        if (isNameChar(c) || (name_.empty() && isNameStart(c)))
            name_ += c;
        else if (isSpace(c) && !name_.empty())
            state_ = State::AfterEndName;
        else if (c == '>' && !name_.empty())
            endTagDone(out);
        else
            malformed(c, out);
        return;
    case State::AfterEndName:
        if (c == '>')
            endTagDone(out);
        else if (!isSpace(c))
            malformed(c, out);
        return;
    case State::Entity:
        if (c == ';') {
            // In a number an entity XML does not know is one more thing that is not a
            // number: the number is replaced, the element kept.
            if (!entityText(entity_) && !(inNumber_ && afterEntity_ == State::Content))
                return malformed(c, out);
            if (afterEntity_ == State::Value)
                attributes_.back().value += entity_ + ';';
            state_ = afterEntity_;
        } else if (entity_.size() < longestEntity && (isNameChar(c) || c == '#')) {
            entity_ += c;
        } else {
            malformed(c, out);
        }
        return;
    }
}

void ServerReader::inTag(char c, ReaderOutput &out)
{
    if (isSpace(c))
        return;
    if (isNameStart(c)) {
        Attribute a;
        // The white space before it goes with it, when it is taken out.
        a.begin = element_.size() - 1;
        while (a.begin > 0 && isSpace(element_[a.begin - 1]))
            --a.begin;
        a.name.assign(1, c);
        attributes_.push_back(std::move(a));
        state_ = State::AttrName;
    } else if (c == '>') {
        startTagDone(false, out);
    } else if (c == '/') {
        state_ = State::EmptyEnd;
    } else {
        malformed(c, out);
    }
}

void ServerReader::startTagDone(bool empty, ReaderOutput &out)
{
    const std::size_t depth = open_.size();
    if (depth == 1) {
        outer_ = attributes_;
        // A message that goes with a property is handed over here, and taken out of what
        // libindi keeps.
        for (auto a = outer_.rbegin(); a != outer_.rend(); ++a)
            if (a->name == "message" && open_.front() != "message") {
                messages_.push_back(ServerMessage{attribute(outer_, "device"), attribute(outer_, "timestamp"),
                                                  cut(valueText(a->value), keptMessageBytes)});
                splices_.push_back(Splice{a->begin, a->end, {}});
            }
    }
    if (depth == 2 && isNumberVector(open_.front()) && !empty) {
        inNumber_ = true;
        numberBegin_ = element_.size();
        numberName_ = attribute(attributes_, "name");
    }
    if (empty) {
        open_.pop_back();
        if (open_.empty())
            return elementDone(out);
    }
    state_ = State::Content;
}

void ServerReader::endTagDone(ReaderOutput &out)
{
    if (name_ != open_.back())
        return malformed('>', out);
    if (inNumber_ && open_.size() == 2) {
        inNumber_ = false;
        // The text up to this end tag: a number element holds no other tag.
        const std::size_t close = element_.rfind("</");
        const std::string_view text(element_.data() + numberBegin_, close - numberBegin_);
        const std::optional<double> value = readIndiNumber(text);
        if (!value) {
            unreadable_.push_back(UnreadableNumber{attribute(outer_, "device"), attribute(outer_, "name"), numberName_,
                                                   cut(std::string(text), shownNumberBytes)});
            splices_.push_back(Splice{numberBegin_, numberBegin_ + text.size(), "nan"});
        } else if (!decimalShape(trimmed(text))) {
            // libindi reads a number as a decimal alone ("5:45:00" as 5): a sexagesimal
            // one goes on as the decimal it stands for.
            char decimalText[32];
            std::snprintf(decimalText, sizeof decimalText, "%.17g", *value);
            splices_.push_back(Splice{numberBegin_, numberBegin_ + text.size(), decimalText});
        }
    }
    open_.pop_back();
    if (open_.empty())
        return elementDone(out);
    state_ = State::Content;
}

void ServerReader::elementDone(ReaderOutput &out)
{
    state_ = State::Between;
    if (element_.compare(0, 8, "<message") == 0 && (element_.size() == 8 || !isNameChar(element_[8]))) {
        out.messages.push_back(ServerMessage{attribute(outer_, "device"), attribute(outer_, "timestamp"),
                                             cut(attribute(outer_, "message"), keptMessageBytes)});
    } else {
        std::sort(splices_.begin(), splices_.end(), [](const Splice &a, const Splice &b) { return a.begin < b.begin; });
        std::size_t at = 0;
        for (const Splice &s : splices_) {
            out.forward.append(element_, at, s.begin - at);
            out.forward += s.with;
            // An attribute taken out that the next one followed without a space
            // leaves one, so that the two names around it stay apart.
            if (s.with.empty() && s.end < element_.size() && isNameStart(element_[s.end]))
                out.forward += ' ';
            at = s.end;
        }
        out.forward.append(element_, at, std::string::npos);
        out.forward += '\n';
    }
    // What the element said goes with it, only once it is whole.
    for (ServerMessage &m : messages_)
        out.messages.push_back(std::move(m));
    for (UnreadableNumber &u : unreadable_)
        out.unreadable.push_back(std::move(u));
    element_.clear();
    outer_.clear();
    splices_.clear();
    messages_.clear();
    unreadable_.clear();
}

} // namespace telescope
