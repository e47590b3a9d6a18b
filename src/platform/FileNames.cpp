/*
 * Converts between raw file-name bytes and QString. Valid UTF-8 is decoded, and each byte of an
 * invalid sequence becomes the lone code unit U+DC00 + byte. EncodeFileName undoes that mapping
 * byte for byte. TerminalText renders decoded names so control characters and escaped bytes show
 * as symbols or \xNN.
 */
#include "FileNames.h"

namespace qs::platform {

namespace {

// Byte 0x80..0xFF of an invalid sequence <-> lone low surrogate U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
int ValidSequenceLength(std::string_view s, size_t i, char32_t &cp)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    const size_t left = s.size() - i;
    auto cont = [&](size_t k) {
        return k < left && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](size_t k) { return static_cast<unsigned char>(s[i + k]) & 0x3F; };
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, so the range starts at
    // 0xC2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (!cont(1))
            return 0;
        cp = ((b0 & 0x1F) << 6) | bits(1);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        cp = ((b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
        // Example: E0 80 80 decodes to 0, below U+0800, so it is overlong; ED A0 80 is U+D800, a
        // surrogate; both are rejected.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        cp = ((b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
        // Example: F4 90 80 80 gives U+110000, above the Unicode range, and is rejected.
        if (cp < 0x10000 || cp > 0x10FFFF)
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

void AppendDecodedFileName(QString &out, std::string_view bytes)
{
    // Pure ASCII is by far the common case: widen it directly.
    size_t i = 0;
    const size_t n = bytes.size();
    const qsizetype base = out.size();
    // The string is sized for one code unit per byte up front, so the loop writes through dst
    // without growing it.
    out.resize(base + static_cast<qsizetype>(n));
    QChar *dst = out.data() + base;
    qsizetype written = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            dst[written++] = QChar(char16_t(b));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int len = ValidSequenceLength(bytes, i, cp);
        if (len == 0) {
            // Only the first byte of a bad sequence is escaped; decoding resumes at the next byte,
            // so a lone 0xFF becomes U+DCFF.
            dst[written++] = QChar(char16_t(kEscapeBase + b));
            ++i;
        } else if (cp >= 0x10000) {
            // Code points above U+FFFF become a surrogate pair: U+1F600 gives 0xD83D then 0xDE00.
            dst[written++] = QChar(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            dst[written++] = QChar(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            i += static_cast<size_t>(len);
        } else {
            dst[written++] = QChar(char16_t(cp));
            i += static_cast<size_t>(len);
        }
    }
    // A multi-byte sequence never yields more code units than bytes.
    out.resize(base + written);
}

QString DecodeFileName(std::string_view bytes)
{
    QString out;
    AppendDecodedFileName(out, bytes);
    return out;
}

QByteArray EncodeFileName(QStringView name)
{
    QByteArray out;
    // Reserves one byte per code unit, enough for an all-ASCII name; longer output grows the
    // array.
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = name[i].unicode();
        char32_t cp = u;
        if (u < 0x80) {
            out.append(static_cast<char>(u));
            continue;
        }
        if (u >= 0xDC80 && u <= 0xDCFF) {
            // An escaped byte: a lone low surrogate in this range stands for it.
            out.append(static_cast<char>(u - kEscapeBase));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(name[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(u, name[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            // Any other lone surrogate cannot come from a decoded name; keep it as
            // its generalised UTF-8 form so nothing is silently dropped.
            cp = u;
        }
        // Here cp is a BMP character, a joined pair or a lone surrogate; U+00E9 becomes C3 A9.
        if (cp < 0x800) {
            out.append(static_cast<char>(0xC0 | (cp >> 6)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.append(static_cast<char>(0xE0 | (cp >> 12)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (cp >> 18)));
            out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

QString TerminalText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    auto escape = [&out](unsigned byte) {
        static const char kHex[] = "0123456789abcdef";
        out += u"\\x";
        out += QChar(char16_t(kHex[byte >> 4]));
        out += QChar(char16_t(kHex[byte & 15]));
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // Example: ESC (0x1B) becomes U+241B, a visible symbol that the terminal does not act on.
        if (u < 0x20) {
            out += QChar(char16_t(0x2400 + u));
        } else if (u == 0x7F) {
            out += QChar(char16_t(0x2421));
        } else if (u >= 0x80 && u <= 0x9F) {
            // A C1 control is written as the two bytes of its UTF-8 form: U+009B gives \xc2\x9b.
            escape(0xC0 | (u >> 6));
            escape(0x80 | (u & 0x3F));
        } else if (u == 0x2028 || u == 0x2029) {
            out += QChar(char16_t(0x2424));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            // An escaped byte is shown as the raw byte it stands for, so U+DCFF appears as \xff.
            escape(u - kEscapeBase);
        } else if (QChar::isSurrogate(u)) {
            // Any other lone surrogate has no UTF-8 form and becomes U+FFFD.
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace qs::platform
