#pragma once
// A plain reader of INI text for the fuzz targets: it walks the lines for every
// lookup, the way the rules read, with nothing shared between lookups, so the
// program's indexed reader can be checked against it.
#include "fuzzkit.h"
#include "platform/cp932.h"
#include "platform/inifile.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plainini {

// ---- the plain reader: every lookup walks the lines from the top. Lines and names
// are views into the text, so a lookup costs no copies.

struct PlainLine {
    std::string_view text; // without its line end
};

inline std::vector<PlainLine> plainLines(const QByteArray &bytes)
{
    const std::string_view t(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<PlainLine> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < t.size()) {
        if (t[i] == '\n') {
            std::size_t end = i;
            while (end > start && t[end - 1] == '\r')
                --end;
            lines.push_back({t.substr(start, end - start)});
            start = ++i;
        } else if (t[i] == '\r') {
            std::size_t j = i;
            while (j < t.size() && t[j] == '\r')
                ++j;
            if (j < t.size() && t[j] == '\n') {
                i = j; // the CRs go with the LF
            } else {
                // Each lone CR ends a line.
                lines.push_back({t.substr(start, i - start)});
                for (std::size_t k = i + 1; k < j; ++k)
                    lines.push_back({std::string_view()});
                start = i = j;
            }
        } else {
            ++i;
        }
    }
    if (start < t.size())
        lines.push_back({t.substr(start)});
    return lines;
}

inline std::string_view strip(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

inline bool lead(char c)
{
    return platform::isCp932LeadByte(static_cast<unsigned char>(c));
}

// ASCII letters in lower case, the second byte of a double-byte character kept.
inline std::string folded(std::string_view s)
{
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (lead(out[i]) && i + 1 < out.size())
            ++i;
        else if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
    return out;
}

// The two names are the same but for ASCII letter case (as folded() compares them).
inline bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lead(a[i]) && i + 1 < a.size()) {
            // Both hold a double-byte character here only if their bytes agree.
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (lower(a[i]) != lower(b[i]) || (lead(b[i]) && i + 1 < b.size())) {
            return false;
        }
    }
    return true;
}

inline std::optional<std::string_view> headerName(std::string_view line)
{
    const std::string_view body = strip(line);
    if (body.empty() || body[0] != '[')
        return std::nullopt;
    std::size_t i = 1;
    while (i < body.size() && body[i] != ']')
        i += lead(body[i]) && i + 1 < body.size() ? 2 : 1;
    return strip(body.substr(1, std::min(i, body.size()) - 1));
}

// {key, raw value} of an entry line.
inline std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line)
{
    const std::string_view body = strip(line);
    if (body.empty() || body[0] == ';' || body[0] == '[')
        return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || strip(line.substr(0, eq)).empty())
        return std::nullopt;
    return std::make_pair(strip(line.substr(0, eq)), line.substr(eq + 1));
}

// The lines of the first section of that name, or nullopt.
inline std::optional<std::vector<std::string_view>> plainSection(const std::vector<PlainLine> &lines,
                                                                 std::string_view name)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto header = headerName(lines[i].text);
        if (!header || !sameName(*header, name))
            continue;
        std::vector<std::string_view> body;
        for (std::size_t j = i + 1; j < lines.size() && !headerName(lines[j].text); ++j)
            body.push_back(lines[j].text);
        return body;
    }
    return std::nullopt;
}

inline std::optional<QByteArray> plainValue(const std::optional<std::vector<std::string_view>> &body,
                                            std::string_view key)
{
    if (!body)
        return std::nullopt;
    for (const std::string_view line : *body) {
        const auto entry = entryOf(line);
        if (!entry || !sameName(entry->first, key))
            continue;
        std::string_view v = strip(entry->second);
        if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
            v = v.substr(1, v.size() - 2);
        std::size_t cut = 0;
        while (cut < v.size()) {
            const std::size_t step = lead(v[cut]) && cut + 1 < v.size() ? 2 : 1;
            if (cut + step > platform::ini::maxValueBytes)
                break;
            cut += step;
        }
        return QByteArray(v.data(), static_cast<qsizetype>(cut));
    }
    return std::nullopt;
}

inline bool plainHasKeys(const std::optional<std::vector<std::string_view>> &body)
{
    if (!body)
        return false;
    for (const std::string_view line : *body)
        if (entryOf(line))
            return true;
    return false;
}

inline bool hasLoneCr(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            continue;
        qsizetype j = i;
        while (j < bytes.size() && bytes[j] == '\r')
            ++j;
        if (j == bytes.size() || bytes[j] != '\n')
            return true;
        i = j;
    }
    return false;
}

// The names to look up in a text: the program's own, and a few the text itself uses,
// some of them in another letter case.
struct Names {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};
inline Names namesToTry(const std::vector<PlainLine> &lines)
{
    Names n{{"RA", "Dec", "Data", "LST(0)", ""}, {"Hour", "Mark", "Memo", ""}};
    for (const PlainLine &line : lines) {
        if (const auto header = headerName(line.text); header && n.sections.size() < 9)
            n.sections.emplace_back(*header);
        else if (const auto entry = entryOf(line.text); entry && n.keys.size() < 8)
            n.keys.emplace_back(entry->first);
    }
    for (std::string &name : n.sections)
        if (name.size() % 2)
            name = folded(name);
    return n;
}

} // namespace plainini
