/*
 * Tokenizes JSON from a TByteSource through one fixed buffer that Fill refills, with Peek and
 * SkipSpace looking at the next byte and each reader advancing FPos past what it consumes. FBase
 * adds up the lengths of earlier buffers, so Offset stays an absolute position across refills, and
 * every thrown ESavedScanError carries it. Strings are copied or skipped in plain runs straight
 * from the buffer, and ReadEscape decodes each backslash sequence. ReadNumber, ReadNumberText and
 * SkipValue all go through ScanNumber. SkipValue walks nested arrays and objects with an explicit
 * stack of closing brackets, reusing SkipString, ScanNumber and SkipLiteral.
 */
#include "JsonInput.h"

#include <cstring>

namespace qs::savedscan {

namespace {

// The buffer's fixed size: each Read asks for at most this many bytes, and the buffer never grows
// whatever the data holds.
constexpr size_t kBufferSize = 256 * 1024;

// Names a byte for an error message. -1 (from Peek at the end) is the end of the data, and a
// printable non-space ASCII byte is quoted. Anything else, space included, is shown as two hex
// digits, e.g. 10 gives "byte 0x0a".
QString Describe(int c)
{
    if (c < 0)
        return QStringLiteral("the end of the data");
    if (c >= 0x21 && c < 0x7F)
        return QStringLiteral("'%1'").arg(QChar(c));
    return QStringLiteral("byte 0x%1").arg(c, 2, 16, QLatin1Char('0'));
}

int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Example: 0xE9 gives C3 A9 and 0x1F600 gives F0 9F 98 80. ReadEscape passes no lone surrogate and
// nothing above 0x10FFFF, so the four-byte branch covers the rest.
void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// onRefill may be empty; Fill checks it before each call.
TJsonInput::TJsonInput(TByteSource &source, std::function<void()> onRefill)
    : FSource(source), FOnRefill(std::move(onRefill)), FBuf(kBufferSize)
{
}

// Called by Peek only when the buffer is used up. It adds the finished buffer's length to FBase
// before resetting FPos, so after the second full fill FBase is 262144. Once Read returns 0, FEof
// makes every later call return -1 without reading, and Offset stays at the total length.
int TJsonInput::Fill()
{
    if (FEof)
        return -1;
    FBase += static_cast<qint64>(FEnd);
    FPos = 0;
    FEnd = FSource.Read(FBuf.data(), FBuf.size());
    if (FEnd == 0) {
        FEof = true;
        return -1;
    }
    // Runs only after a read that gave bytes, so reaching the end of the data does not call it.
    if (FOnRefill)
        FOnRefill();
    return static_cast<unsigned char>(FBuf[0]);
}

void TJsonInput::Fail(const QString &message, qint64 offset)
{
    throw ESavedScanError(message, offset);
}

// Running out of data is reported as Truncated rather than Damaged, so a cut-off file gets its own
// message.
void TJsonInput::FailExpected(const char *what)
{
    const int c = Peek();
    if (c < 0)
        throw ESavedScanError(QStringLiteral("the data ends early, in the middle of the saved "
                                             "scan (expected %1; is the file truncated?)")
                                  .arg(QLatin1String(what)),
                              Offset(), ESavedScanError::TKind::Truncated);
    Fail(QStringLiteral("expected %1 but found %2").arg(QLatin1String(what), Describe(c)));
}

// The byte is consumed only on a match; on a mismatch FailExpected throws before ++FPos.
void TJsonInput::Expect(char c, const char *what)
{
    if (SkipSpace() != static_cast<unsigned char>(c))
        FailExpected(what);
    ++FPos;
}

void TJsonInput::ReadString(std::string &out, size_t max, const char *tooLong)
{
    out.clear();
    const qint64 start = Offset();
    if (SkipSpace() != '"')
        FailExpected("a string");
    ++FPos;
    for (;;) {
        // Copy the plain run up to the next quote, backslash or control byte.
        size_t i = FPos;
        while (i < FEnd) {
            const auto b = static_cast<unsigned char>(FBuf[i]);
            // Control bytes end the run so the check below can refuse them. Bytes 0x80 and above
            // pass, so names that are not UTF-8 are kept as they are.
            if (b == '"' || b == '\\' || b < 0x20)
                break;
            ++i;
        }
        const size_t run = i - FPos;
        if (run > 0) {
            // room is 0 once out holds max bytes. With no tooLong the rest of the run is still
            // consumed but not kept: with max 4, a run of 6 keeps 4 and moves FPos past all 6.
            const size_t room = out.size() < max ? max - out.size() : 0;
            if (run > room && tooLong)
                Fail(QLatin1String(tooLong), start);
            out.append(FBuf.data() + FPos, std::min(run, room));
            FPos = i;
        }
        // When the run reached FEnd, Peek refills here, so a string that crosses buffers goes on
        // in the next pass.
        const int c = Peek();
        if (c < 0)
            FailExpected("the end of the string");
        if (c == '"') {
            ++FPos;
            return;
        }
        if (c == '\\') {
            ++FPos;
            ReadEscape(&out);
            // One escape can append up to four bytes to an out that is already at max. The length
            // is checked again and cut back to max when no tooLong is given.
            if (tooLong && out.size() > max)
                Fail(QLatin1String(tooLong), start);
            if (out.size() > max)
                out.resize(max);
            continue;
        }
        if (c < 0x20)
            Fail(QStringLiteral("control byte 0x%1 inside a string")
                     .arg(c, 2, 16, QLatin1Char('0')));
    }
}

// Same scan as ReadString but keeps nothing: FPos moves straight through plain runs, and
// ReadEscape still checks each escape.
void TJsonInput::SkipString()
{
    if (SkipSpace() != '"')
        FailExpected("a string");
    ++FPos;
    for (;;) {
        while (FPos < FEnd) {
            const auto b = static_cast<unsigned char>(FBuf[FPos]);
            if (b == '"' || b == '\\' || b < 0x20)
                break;
            ++FPos;
        }
        const int c = Peek();
        if (c < 0)
            FailExpected("the end of the string");
        if (c == '"') {
            ++FPos;
            return;
        }
        if (c == '\\') {
            ++FPos;
            ReadEscape(nullptr);
            continue;
        }
        if (c < 0x20)
            Fail(QStringLiteral("control byte 0x%1 inside a string")
                     .arg(c, 2, 16, QLatin1Char('0')));
    }
}

void TJsonInput::ReadEscape(std::string *out)
{
    // Callers have already consumed the backslash, so `at` is its offset and every escape error
    // points at it.
    const qint64 at = Offset() - 1;
    const int c = Peek();
    char plain = 0;
    switch (c) {
    case '"':
        plain = '"';
        break;
    case '\\':
        plain = '\\';
        break;
    case '/':
        plain = '/';
        break;
    case 'b':
        plain = '\b';
        break;
    case 'f':
        plain = '\f';
        break;
    case 'n':
        plain = '\n';
        break;
    case 'r':
        plain = '\r';
        break;
    case 't':
        plain = '\t';
        break;
    case 'u':
        break;
    default:
        Fail(QStringLiteral("invalid escape \\%1 in a string").arg(Describe(c)), at);
    }
    // Consumes the escape letter; for 'u', the four hex digits follow.
    ++FPos;
    if (plain) {
        if (out)
            out->push_back(plain);
        return;
    }
    auto hex4 = [&]() {
        char32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = HexValue(Peek());
            if (h < 0)
                Fail(QStringLiteral("invalid \\u escape in a string"), at);
            ++FPos;
            v = v * 16 + static_cast<char32_t>(h);
        }
        return v;
    };
    char32_t cp = hex4();
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        // A high surrogate must be followed by an escaped low one.
        if (Peek() != '\\')
            Fail(QStringLiteral("unpaired surrogate in a \\u escape"), at);
        ++FPos;
        if (Peek() != 'u')
            Fail(QStringLiteral("unpaired surrogate in a \\u escape"), at);
        ++FPos;
        const char32_t low = hex4();
        if (low < 0xDC00 || low > 0xDFFF)
            Fail(QStringLiteral("unpaired surrogate in a \\u escape"), at);
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
        // A lone escaped byte: the surrogate-escape form of a byte that is not
        // part of valid UTF-8.
        if (out)
            out->push_back(static_cast<char>(cp - 0xDC00));
        return;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        Fail(QStringLiteral("unpaired surrogate in a \\u escape"), at);
    }
    if (out)
        AppendUtf8(*out, cp);
}

// SkipSpace runs first so that `start` is the number's first byte; ScanNumber's own SkipSpace then
// finds nothing to skip.
TJsonInput::NumberKind TJsonInput::ReadNumber(bool &negative, quint64 &magnitude)
{
    SkipSpace();
    const qint64 start = Offset();
    bool overflow = false;
    const NumberKind kind = ScanNumber(negative, magnitude, overflow);
    // Only an integer's overflow is an error. 99999999999999999999.5 comes back as NotInteger even
    // though its integer part overflowed.
    if (kind == NumberKind::Integer && overflow)
        Fail(QStringLiteral("number out of range (more than 64 bits)"), start);
    return kind;
}

TJsonInput::NumberKind TJsonInput::ScanNumber(bool &negative, quint64 &magnitude, bool &overflow,
                                              std::string *text, size_t textMax)
{
    const qint64 start = Offset();
    int c = SkipSpace();
    // Consumes `c`, keeping it in `text` up to one byte past `textMax` (which
    // tells the caller the text was too long), and looks at the next byte.
    auto next = [&] {
        if (text && text->size() <= textMax)
            text->push_back(static_cast<char>(c));
        ++FPos;
        c = Peek();
    };
    negative = false;
    magnitude = 0;
    if (c == '-') {
        negative = true;
        next();
    }
    if (c < '0' || c > '9')
        FailExpected("a number");
    overflow = false;
    int digits = 0;
    while (c >= '0' && c <= '9') {
        const auto d = static_cast<quint64>(c - '0');
        // A leading zero followed by another digit is refused: in "07" the second digit arrives
        // with digits 1 and magnitude 0. "0" and "0.5" pass.
        if (digits == 1 && magnitude == 0)
            Fail(QStringLiteral("a number with a leading zero"), start);
        // Checked before multiplying. With magnitude 1844674407370955161, a digit 5 still fits
        // (giving 2^64-1), but a 6 sets overflow and leaves magnitude unchanged. Later digits are
        // still consumed.
        if (magnitude > (~quint64(0) - d) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + d;
        ++digits;
        next();
    }
    // A fraction or an exponent makes the number NotInteger; their digits are consumed but not
    // added to magnitude.
    NumberKind kind = NumberKind::Integer;
    if (c == '.') {
        kind = NumberKind::NotInteger;
        next();
        if (c < '0' || c > '9')
            FailExpected("a digit");
        while (c >= '0' && c <= '9')
            next();
    }
    if (c == 'e' || c == 'E') {
        kind = NumberKind::NotInteger;
        next();
        if (c == '+' || c == '-')
            next();
        if (c < '0' || c > '9')
            FailExpected("a digit");
        while (c >= '0' && c <= '9')
            next();
    }
    return kind;
}

// Example with max 3: "12345" keeps "1234" (one byte past max) and returns false, but the whole
// number is consumed. Overflow is ignored because the caller keeps only the text.
bool TJsonInput::ReadNumberText(std::string &text, size_t max)
{
    text.clear();
    bool negative = false, overflow = false;
    quint64 magnitude = 0;
    ScanNumber(negative, magnitude, overflow, &text, max);
    return text.size() <= max;
}

void TJsonInput::SkipLiteral()
{
    // The word is chosen by its first byte, and then every byte must match: "nul" fails with
    // "expected null" at the word's start. A first byte that matches none of the three fails as a
    // missing value.
    static const char *const kWords[] = {"true", "false", "null"};
    const int c = SkipSpace();
    for (const char *word : kWords) {
        if (c != word[0])
            continue;
        const qint64 start = Offset();
        for (const char *p = word; *p; ++p) {
            if (Peek() != static_cast<unsigned char>(*p))
                Fail(QStringLiteral("expected %1").arg(QLatin1String(word)), start);
            ++FPos;
        }
        return;
    }
    FailExpected("a value");
}

// The first byte is checked here so that null or a number names the field; a misspelled true or
// false is caught by SkipLiteral.
bool TJsonInput::ReadBool(const char *field)
{
    const int c = SkipSpace();
    if (c != 't' && c != 'f')
        Fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(field)));
    SkipLiteral();
    return c == 't';
}

// closers is a stack of ']' or '}', one per open level. maxDepth counts open levels: with 1, "[1]"
// passes but "[[1]]" fails at the second '['.
void TJsonInput::SkipValue(int maxDepth)
{
    // The closing bracket each open level waits for; no recursion.
    std::string closers;
    for (;;) {
        // A value is next.
        int c = SkipSpace();
        if (c == '[' || c == '{') {
            if (static_cast<int>(closers.size()) >= maxDepth)
                Fail(QStringLiteral("values nested deeper than %1 levels").arg(maxDepth));
            ++FPos;
            closers.push_back(c == '[' ? ']' : '}');
            // For a non-empty object, the first key and its ':' are read here, so the next pass
            // reads the member's value.
            if (SkipSpace() != static_cast<unsigned char>(closers.back())) {
                if (closers.back() == '}') {
                    SkipString();
                    Expect(':', "':'");
                }
                continue;
            }
            ++FPos; // an empty array or object
            closers.pop_back();
        } else if (c == '"') {
            SkipString();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            bool negative, overflow;
            quint64 magnitude;
            // An integer beyond 64 bits is no error in a value nobody reads.
            ScanNumber(negative, magnitude, overflow);
        } else {
            SkipLiteral();
        }
        // A value is complete: close the levels it completes, or go on to the
        // next member of the innermost one.
        for (;;) {
            if (closers.empty())
                return;
            c = SkipSpace();
            // Only a value may follow a comma, so "[1,]" reaches SkipLiteral with ']' and fails as
            // a missing value.
            if (c == ',') {
                ++FPos;
                if (closers.back() == '}') {
                    SkipString();
                    Expect(':', "':'");
                }
                break;
            }
            // Closing one level completes the value of the level around it, so the loop goes on to
            // close or continue that level too.
            if (c != static_cast<unsigned char>(closers.back()))
                FailExpected(closers.back() == ']' ? "',' or ']'" : "',' or '}'");
            ++FPos;
            closers.pop_back();
        }
    }
}

} // namespace qs::savedscan
