// File masks: "*" any run, "?" one character (ignored right after "*"), "[...]"
// a set of characters and ranges, "[!...]" its inverse; any other character
// matches itself. The whole text must match the whole mask.
//
// Callers upper-case both the mask and the text, which makes ASCII letters
// case-blind. A character above code 255 is never a member of a set. A malformed
// mask raises EMaskException with the mask and the 1-based position.
#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>
#include <vector>

class EMaskException : public std::runtime_error
{
public:
    EMaskException(const QString &mask, int position);
    // The type's name as the scan control shows it in its error box.
    static constexpr const char *TypeName = "EMaskException";
    QString Message() const { return QString::fromUtf8(what()); }
};

class TFileMask
{
public:
    // Parses the mask; throws EMaskException when it is malformed.
    explicit TFileMask(QStringView mask);
    bool Matches(QStringView text) const;

    // A mask may hold at most this many runs of "*".
    static constexpr int MaxStarRuns = 30;

private:
    enum class Kind : quint8 { Literal, AnyChar, Star, Set };
    struct Token
    {
        Kind kind = Kind::Literal;
        bool inverted = false;
        char16_t ch = 0;
        quint32 firstRange = 0; // into FRanges
        quint32 rangeCount = 0;
    };
    struct Range
    {
        char16_t lo, hi;
    };
    bool TokenMatches(const Token &t, char16_t c) const;

    std::vector<Token> FTokens;
    std::vector<Range> FRanges;
};
