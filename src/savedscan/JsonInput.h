// A streaming reader of JSON tokens over a TByteSource, made for saved scans.
//
// Strings are taken as bytes: whatever is not an escape is kept as it stands,
// valid UTF-8 or not, because the files hold file names exactly as the kernel
// gave them. Escapes are decoded to UTF-8; a lone \udc80..\udcff stands for the
// raw byte 0x80..0xff (the surrogate-escape form of a name). Only what the
// caller asks to keep is kept: skipped strings, numbers and nested values cost
// no memory beyond the fixed buffer and a small stack, so a file of any size or
// content is read in bounded memory. Every error names the byte offset where it
// was found.
#pragma once

#include "SavedScan.h"

#include <QtGlobal>
#include <string>
#include <vector>

namespace qs::savedscan {

class TJsonInput
{
public:
    // `onRefill` runs after each buffer fill (progress and cancellation).
    TJsonInput(TByteSource &source, std::function<void()> onRefill);

    // The next byte without consuming it, -1 at the end of the data.
    int Peek()
    {
        if (FPos < FEnd)
            return static_cast<unsigned char>(FBuf[FPos]);
        return Fill();
    }
    // Consumes the byte that Peek returned.
    void Advance() { ++FPos; }
    // Offset of the next byte in the uncompressed data.
    qint64 Offset() const { return FBase + static_cast<qint64>(FPos); }

    // Skips white space and returns the next byte (-1 at the end).
    int SkipSpace()
    {
        for (;;) {
            const int c = Peek();
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                return c;
            ++FPos;
        }
    }
    // Skips white space and consumes `c`, or fails naming `what` was expected.
    void Expect(char c, const char *what);

    // Reads a string (its opening quote is next) into `out` as bytes. More than
    // `max` bytes fail with `tooLong` when it is given, or are dropped.
    void ReadString(std::string &out, size_t max, const char *tooLong);
    void SkipString();

    enum class NumberKind { Integer, NotInteger };
    // Reads a number. An integer is given as its sign and magnitude; an integer
    // beyond 64 bits fails with "number out of range". A number with a fraction
    // or an exponent is consumed and reported as NotInteger.
    NumberKind ReadNumber(bool &negative, quint64 &magnitude);
    // Reads a number of any size or form and keeps its text, for a caller that
    // converts it itself; false (with the number consumed) when the text is
    // longer than `max` bytes.
    bool ReadNumberText(std::string &text, size_t max);
    // Reads true or false; anything else fails naming `field`.
    bool ReadBool(const char *field);
    // Skips any value, nested at most `maxDepth` levels.
    void SkipValue(int maxDepth);

    [[noreturn]] void Fail(const QString &message) const { Fail(message, Offset()); }
    [[noreturn]] static void Fail(const QString &message, qint64 offset);
    // "expected X but found Y" at the next byte.
    [[noreturn]] void FailExpected(const char *what);

private:
    int Fill();
    NumberKind ScanNumber(bool &negative, quint64 &magnitude, bool &overflow,
                          std::string *text = nullptr, size_t textMax = 0);
    void ReadEscape(std::string *out);
    void SkipLiteral();

    TByteSource &FSource;
    std::function<void()> FOnRefill;
    std::vector<char> FBuf;
    size_t FPos = 0;
    size_t FEnd = 0;
    qint64 FBase = 0;
    bool FEof = false;
};

} // namespace qs::savedscan
