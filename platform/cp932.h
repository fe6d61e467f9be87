#pragma once
// Conversion between Qt's Unicode text and Windows code page 932 (Shift-JIS),
// the character set of the settings file and of the object position files.
#include <QByteArray>
#include <QString>

namespace platform {

// Unicode to CP932. A character CP932 cannot hold becomes one "?"; the rest of the
// text is converted normally. The Unicode forms that Linux input methods produce for
// a few CP932 characters (WAVE DASH U+301C, MINUS SIGN U+2212, DOUBLE VERTICAL LINE
// U+2016, EM DASH U+2014, U+00A2, U+00A3, U+00AC) are written as the CP932 bytes
// Windows uses for them (0x8160, 0x817C, 0x8161, 0x815C, 0x8191, 0x8192, 0x81CA),
// just like their full-width Windows forms.
QByteArray toCp932(const QString &text);

// CP932 to Unicode. Each byte (or lead byte with its trail byte) that is no valid
// CP932 character becomes U+FFFD. The seven characters above are read back in the
// Linux forms (0x8160 gives U+301C, and so on), so that text typed on Linux comes back
// from a file exactly as it was typed.
QString fromCp932(const QByteArray &bytes);

// True when CP932 holds the text exactly: fromCp932(toCp932(text)) is the text itself.
// False when a character would become "?", and for the few characters whose bytes
// read back as another character (U+FF5E comes back as U+301C, see above).
bool cp932HoldsExactly(const QString &text);

// True for a byte that starts a double-byte CP932 character.
constexpr bool isCp932LeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True for a byte that may follow a lead byte.
constexpr bool isCp932TrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

} // namespace platform
