// File masks: "*" any run, "?" one character (ignored right after "*"), "[...]"
// a set of characters and ranges, "[!...]" its inverse; any other character
// matches itself. The whole text must match the whole mask.
//
// Callers upper-case both the mask and the text, which makes ASCII letters
// case-blind. A character above code 255 is never a member of a set. A malformed
// mask raises EMaskException with the mask and the 1-based position.
//
// Matching runs a bit-parallel automaton: one bit per position in the mask, all
// positions advanced together per character. Time is linear in the text for any
// mask (no backtracking, so "*A*A*A*A*B" against a long run of A costs what
// "*B" costs), and a state can be saved and resumed: the scanner keeps the
// state after a folder's path and feeds each file's name from there, so the
// path is never assembled or upper-cased per file.
#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>
#include <string_view>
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
    friend class TMaskMatcher;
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

// Any number of masks compiled into one automaton. A state is Words() machine
// words owned by the caller; the union of two states is their bitwise OR, so
// "the name matches or the path matches" is one run from the union of the
// start state and the folder's state.
class TMaskMatcher
{
public:
    using Word = quint64;

    TMaskMatcher() = default;
    explicit TMaskMatcher(const std::vector<TFileMask> &masks);

    bool IsEmpty() const { return FWords == 0; }
    int Words() const { return FWords; }

    // The state before any character.
    void Start(Word *state) const;
    // Advances by one code unit of already upper-cased text.
    void Feed(Word *state, char16_t c) const;
    // Advances by text that is upper-cased here (QChar::toUpper per code unit,
    // surrogates left alone: the path key's mapping).
    void FeedUpper(Word *state, QStringView text) const;
    // Advances by a file name as the kernel's bytes, decoded losslessly and
    // upper-cased. `scratch` holds the decoded text of names that are not ASCII.
    void FeedUpperName(Word *state, std::string_view name, QString &scratch) const;
    // True when some mask has matched the whole text fed so far.
    bool Accepts(const Word *state) const;

private:
    void Step(Word *state, const Word *matching) const;
    void Close(Word *state) const;
    const Word *MatchingFor(char16_t c) const;

    int FWords = 0;
    std::vector<Word> FByChar;      // 256 rows of FWords: positions whose token matches c
    std::vector<Word> FAboveLatin1; // positions that match every code unit above 255
    struct WideLiteral
    {
        char16_t ch;
        int position;
    };
    struct WideRow
    {
        char16_t ch;
        size_t offset; // into FWideBits
    };
    std::vector<WideLiteral> FWideLiterals; // literals above 255
    std::vector<WideRow> FWideRows;         // one row per distinct such literal
    std::vector<Word> FWideBits;
    std::vector<Word> FStars;  // positions of "*" tokens
    std::vector<Word> FStart;  // first position of each mask, closed over stars
    std::vector<Word> FAccept; // last position of each mask
};
