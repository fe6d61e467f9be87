#include "core/namefold.h"

#include <utility>

#include "core/utf8.h"

namespace core {

namespace {

struct GreekName {
    std::string_view name;
    std::string_view abbreviation;
};
constexpr std::array<GreekName, 24> greekNames = {{
    {"alpha", "al"}, {"beta", "be"}, {"gamma", "ga"}, {"delta", "de"}, {"epsilon", "ep"},
    {"zeta", "ze"}, {"eta", "et"}, {"theta", "th"}, {"iota", "io"}, {"kappa", "ka"},
    {"lambda", "la"}, {"mu", "mu"}, {"nu", "nu"}, {"xi", "xi"}, {"omicron", "omi"},
    {"pi", "pi"}, {"rho", "rh"}, {"sigma", "si"}, {"tau", "ta"}, {"upsilon", "up"},
    {"phi", "ph"}, {"chi", "ch"}, {"psi", "ps"}, {"omega", "ome"},
}};

// One code point of UTF-8 at `i`, which moves past it; a byte that starts no valid
// sequence stands for itself.
char32_t nextCodePoint(std::string_view s, std::size_t &i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length <= 1 || i + length > s.size()) {
        ++i;
        return b;
    }
    char32_t cp = b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return cp;
}

// Full-width ASCII is ASCII, the ideographic space a space, superscript digits digits.
char32_t narrow(char32_t cp)
{
    if (cp >= 0xFF01 && cp <= 0xFF5E)
        return cp - 0xFEE0;
    switch (cp) {
    case 0x3000: return U' ';
    case 0x00B9: return U'1';
    case 0x00B2: return U'2';
    case 0x00B3: return U'3';
    default: return cp;
    }
}

// Katakana for hiragana and for half-width katakana; other code points as they are.
char32_t katakana(char32_t cp)
{
    if ((cp >= 0x3041 && cp <= 0x3096) || cp == 0x309D || cp == 0x309E)
        return cp + 0x60;
    // U+FF66 to U+FF9D, in the order of the half-width block.
    static constexpr char16_t halfWidth[] =
        u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
    if (cp >= 0xFF66 && cp <= 0xFF9D)
        return halfWidth[cp - 0xFF66];
    if (cp == 0xFF65)
        return 0x30FB; // middle dot
    return cp;
}

bool isKatakana(char32_t cp)
{
    return cp >= 0x30A1 && cp <= 0x30FA;
}

// The voicing marks, combining, spacing and half-width: 1 the voiced mark, 2 the
// semi-voiced one, 0 neither.
int voicing(char32_t cp)
{
    switch (cp) {
    case 0x3099: case 0x309B: case 0xFF9E: return 1;
    case 0x309A: case 0x309C: case 0xFF9F: return 2;
    default: return 0;
    }
}

// A katakana with its voicing mark joined, as the one code point it is written with.
char32_t voiced(char32_t cp, int mark)
{
    static constexpr char16_t voiceable[] = u"カキクケコサシスセソタチツテト";
    if (mark == 1 && std::u16string_view(voiceable).find(static_cast<char16_t>(cp)) != std::u16string_view::npos)
        return cp + 1;
    if (cp == U'ウ' && mark == 1)
        return U'ヴ';
    if (std::u16string_view(u"ハヒフヘホ").find(static_cast<char16_t>(cp)) != std::u16string_view::npos)
        return cp + mark;
    return cp;
}

// Greek letters as a Japanese text spells them after a constellation's name
// ("こと座アルファ星"), without the long-vowel mark, which does not count.
struct KanaGreek {
    std::u32string_view name;
    std::string_view abbreviation;
};
constexpr std::array<KanaGreek, 31> kanaGreek = {{
    {U"アルファ", "al"}, {U"ベタ", "be"}, {U"ガンマ", "ga"}, {U"デルタ", "de"}, {U"イプシロン", "ep"},
    {U"エプシロン", "ep"}, {U"ゼタ", "ze"}, {U"エタ", "et"}, {U"イタ", "et"}, {U"シタ", "th"}, {U"テタ", "th"},
    {U"イオタ", "io"}, {U"カッパ", "ka"}, {U"ラムダ", "la"}, {U"ミュ", "mu"}, {U"ニュ", "nu"}, {U"クシ", "xi"},
    {U"グザイ", "xi"}, {U"オミクロン", "omi"}, {U"パイ", "pi"}, {U"ピ", "pi"}, {U"ロ", "rh"}, {U"シグマ", "si"},
    {U"タウ", "ta"}, {U"ウプシロン", "up"}, {U"ファイ", "ph"}, {U"フィ", "ph"}, {U"カイ", "ch"}, {U"キ", "ch"},
    {U"プサイ", "ps"}, {U"オメガ", "ome"},
}};

// The star list's abbreviation of a Greek letter (either case), or empty.
std::string_view greekLetter(char32_t cp)
{
    if (cp >= 0x0391 && cp <= 0x03A9 && cp != 0x03A2)
        cp += 0x20;
    if (cp >= 0x03B1 && cp <= 0x03C9)
        return greekLetters[cp - 0x03B1];
    if (cp == 0x03D1)
        return "th"; // theta symbol
    if (cp == 0x03D5)
        return "ph"; // phi symbol
    return {};
}

bool isSeparator(char32_t cp)
{
    return cp == U' ' || cp == U'\t' || cp == U'-' || cp == U'.' || cp == U'\'' || cp == U'_' || cp == 0x2019
           || cp == 0x30FB;
}

// The long-vowel mark: "ベテルギウス" and "ベテルギウース" are one name.
bool isLongVowel(char32_t cp)
{
    return cp == 0x30FC;
}

// Builds a search key token by token: runs of letters (a Latin name of a Greek letter
// becomes its abbreviation), runs of digits (without leading zeros after letters),
// runs of katakana (a Greek letter's name after "座" becomes its abbreviation) and
// single other characters.
class KeyBuilder {
public:
    void letter(char c)
    {
        flushDigits();
        flushKana();
        word_ += c;
    }
    void digit(char c)
    {
        flushWord();
        flushKana();
        digits_ += c;
    }
    void kana(char32_t cp)
    {
        flushWord();
        flushDigits();
        kana_ += cp;
    }
    // A voicing mark joins the katakana before it.
    void voice(int mark)
    {
        if (!kana_.empty())
            kana_.back() = voiced(kana_.back(), mark);
    }
    void greek(std::string_view abbreviation)
    {
        flush();
        out_ += abbreviation;
        lastWasLetters_ = true;
        afterGreek_ = true;
    }
    void other(char32_t cp)
    {
        flush();
        // "こと座α星": the star of the letter, the letter alone.
        if (cp == U'星' && afterGreek_) {
            afterGreek_ = false;
            return;
        }
        appendUtf8(out_, cp);
        lastWasLetters_ = false;
        afterGreek_ = false;
    }
    void flush()
    {
        flushWord();
        flushDigits();
        flushKana();
    }
    std::string take()
    {
        flush();
        return std::move(out_);
    }

private:
    void flushWord()
    {
        if (word_.empty())
            return;
        std::string_view token = word_;
        afterGreek_ = false;
        for (const GreekName &g : greekNames)
            if (token == g.name && (token != "tau" || out_.empty())) {
                token = g.abbreviation;
                afterGreek_ = true;
            }
        out_ += token;
        lastWasLetters_ = true;
        word_.clear();
    }
    void flushDigits()
    {
        if (digits_.empty())
            return;
        std::string_view token = digits_;
        if (lastWasLetters_)
            while (token.size() > 1 && token.front() == '0')
                token.remove_prefix(1);
        out_ += token;
        lastWasLetters_ = false;
        digits_.clear();
    }
    void flushKana()
    {
        if (kana_.empty())
            return;
        afterGreek_ = false;
        lastWasLetters_ = false;
        if (out_.ends_with("座"))
            for (const KanaGreek &g : kanaGreek)
                if (kana_ == g.name) {
                    out_ += g.abbreviation;
                    lastWasLetters_ = true;
                    afterGreek_ = true;
                    kana_.clear();
                    return;
                }
        for (const char32_t cp : kana_)
            appendUtf8(out_, cp);
        kana_.clear();
    }

    std::string out_, word_, digits_;
    std::u32string kana_;
    bool lastWasLetters_ = false;
    bool afterGreek_ = false; // the last token was a Greek letter, maybe with its number
};

} // namespace

std::string searchKey(std::string_view text)
{
    KeyBuilder key;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = katakana(narrow(nextCodePoint(text, i)));
        if (isLongVowel(cp))
            continue;
        if (const int mark = voicing(cp))
            key.voice(mark);
        else if (isKatakana(cp))
            key.kana(cp);
        else if (cp >= U'A' && cp <= U'Z')
            key.letter(static_cast<char>(cp - U'A' + U'a'));
        else if (cp >= U'a' && cp <= U'z')
            key.letter(static_cast<char>(cp));
        else if (cp >= U'0' && cp <= U'9')
            key.digit(static_cast<char>(cp));
        else if (isSeparator(cp))
            key.flush();
        else if (const std::string_view g = greekLetter(cp); !g.empty())
            key.greek(g);
        else
            key.other(cp);
    }
    return key.take();
}

} // namespace core
