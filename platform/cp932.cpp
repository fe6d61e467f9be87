#include "platform/cp932.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// glibc's converter between CP932 and UTF-16 in the byte order of QChar.
constexpr const char *kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// One descriptor per direction and thread, opened on first use: opening loads
// glibc's conversion module, which is far dearer than a conversion.
iconv_t encoder()
{
    thread_local Converter c("CP932", kUtf16);
    return c.valid() ? c.get() : reinterpret_cast<iconv_t>(-1);
}

iconv_t decoder()
{
    thread_local Converter c(kUtf16, "CP932");
    return c.valid() ? c.get() : reinterpret_cast<iconv_t>(-1);
}

// Linux input methods type these forms for characters CP932 holds under another
// Unicode code point; Windows reads the bytes as the second column.
struct LinuxForm {
    char16_t linux;
    char16_t windows;
    unsigned char lead, trail;
};
constexpr LinuxForm kLinuxForms[] = {
    {u'\u301C', u'\uFF5E', 0x81, 0x60}, // wave dash
    {u'\u2212', u'\uFF0D', 0x81, 0x7C}, // minus sign
    {u'\u2016', u'\u2225', 0x81, 0x61}, // double vertical line
    {u'\u2014', u'\u2015', 0x81, 0x5C}, // em dash (Windows: horizontal bar)
    {u'\u00A2', u'\uFFE0', 0x81, 0x91}, // cent sign
    {u'\u00A3', u'\uFFE1', 0x81, 0x92}, // pound sign
    {u'\u00AC', u'\uFFE2', 0x81, 0xCA}, // not sign
};

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QByteArray toCp932(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();

    QByteArray out;
    const iconv_t cd = encoder();
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter on this system: keep what is plain ASCII.
        for (const QChar c : text)
            out.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    const char *const base = reinterpret_cast<const char *>(text.utf16());
    char *in = const_cast<char *>(base);
    std::size_t inLeft = static_cast<std::size_t>(text.size()) * 2;
    // Every UTF-16 unit gives at most two bytes, so one pass normally suffices.
    out.resize(static_cast<qsizetype>(inLeft) + 16);
    std::size_t used = 0;

    while (inLeft > 0) {
        char *op = out.data() + used;
        std::size_t outLeft = static_cast<std::size_t>(out.size()) - used;
        const std::size_t r = iconv(cd, &in, &inLeft, &op, &outLeft);
        used = static_cast<std::size_t>(op - out.data());
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: the character at `in` cannot be written. Take it out by
        // hand (one code unit, or a whole surrogate pair) and go on after it.
        const auto index = static_cast<qsizetype>((in - base) / 2);
        const char16_t unit = text.at(index).unicode();
        std::size_t units = 1;
        if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
            units = 2;
        if (out.size() - static_cast<qsizetype>(used) < 2)
            out.resize(out.size() * 2);
        const auto form = std::find_if(std::begin(kLinuxForms), std::end(kLinuxForms),
                                       [unit](const LinuxForm &f) { return f.linux == unit || f.windows == unit; });
        if (units == 1 && form != std::end(kLinuxForms)) {
            out[static_cast<qsizetype>(used++)] = static_cast<char>(form->lead);
            out[static_cast<qsizetype>(used++)] = static_cast<char>(form->trail);
        } else {
            out[static_cast<qsizetype>(used++)] = '?';
        }
        in += units * 2;
        inLeft -= std::min(inLeft, units * 2);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.truncate(static_cast<qsizetype>(used));
    return out;
}

QString fromCp932(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);

    QString out;
    const iconv_t cd = decoder();
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (const char c : bytes)
            out.append(static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(QChar::ReplacementCharacter));
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    const char *const base = bytes.constData();
    char *in = const_cast<char *>(base);
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    // One byte or one byte pair gives one UTF-16 unit, so the text never outgrows
    // the byte count.
    out.resize(bytes.size() + 8);
    std::size_t usedBytes = 0;
    auto outBytes = [&out]() { return static_cast<std::size_t>(out.size()) * 2; };

    while (inLeft > 0) {
        char *op = reinterpret_cast<char *>(out.data()) + usedBytes;
        std::size_t outLeft = outBytes() - usedBytes;
        const std::size_t r = iconv(cd, &in, &inLeft, &op, &outLeft);
        usedBytes = static_cast<std::size_t>(op - reinterpret_cast<char *>(out.data()));
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: no CP932 character starts here. A lead byte with a byte
        // of the trail range after it is taken as one unknown character; anything
        // else costs one byte only, so that a following line end is never eaten.
        if (outBytes() - usedBytes < 2)
            out.resize(out.size() * 2);
        out[static_cast<qsizetype>(usedBytes / 2)] = QChar(QChar::ReplacementCharacter);
        usedBytes += 2;
        std::size_t skip = 1;
        if (inLeft >= 2 && isCp932LeadByte(static_cast<unsigned char>(in[0]))
            && isCp932TrailByte(static_cast<unsigned char>(in[1])))
            skip = 2;
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.truncate(static_cast<qsizetype>(usedBytes / 2));

    for (QChar &c : out) {
        for (const LinuxForm &f : kLinuxForms) {
            if (c.unicode() == f.windows) {
                c = QChar(f.linux);
                break;
            }
        }
    }
    return out;
}

bool cp932HoldsExactly(const QString &text)
{
    return isAscii(text) || fromCp932(toCp932(text)) == text;
}

} // namespace platform
