#include "FileMask.h"

#include "platform/FileNames.h"

#include <algorithm>

namespace {

std::string MaskMessage(const QString &mask, int position)
{
    return QStringLiteral("'%1' is an invalid mask at (%2)").arg(mask).arg(position).toStdString();
}

} // namespace

EMaskException::EMaskException(const QString &mask, int position)
    : std::runtime_error(MaskMessage(mask, position))
{
}

TFileMask::TFileMask(QStringView mask)
{
    const QString text = mask.toString();
    const qsizetype n = mask.size();
    int starRuns = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = mask[i].unicode();
        if (c == u'*') {
            if (!FTokens.empty() && FTokens.back().kind == Kind::Star)
                continue; // consecutive stars are one run
            if (++starRuns > MaxStarRuns)
                throw EMaskException(text, int(i + 1));
            FTokens.push_back({Kind::Star});
        } else if (c == u'?') {
            if (!FTokens.empty() && FTokens.back().kind == Kind::Star && mask[i - 1] == u'*')
                continue; // "?" directly after "*" is ignored
            FTokens.push_back({Kind::AnyChar});
        } else if (c == u'[') {
            const qsizetype open = i;
            Token t{Kind::Set};
            t.firstRange = static_cast<quint32>(FRanges.size());
            ++i;
            if (i < n && mask[i] == u'!') {
                t.inverted = true;
                ++i;
            }
            bool closed = false;
            while (i < n) {
                const char16_t m = mask[i].unicode();
                if (m == u']') {
                    closed = true;
                    break;
                }
                const bool first = FRanges.size() == t.firstRange;
                if (m == u'-' && first)
                    throw EMaskException(text, int(i + 1)); // "-" with nothing before it
                char16_t hi = m;
                if (i + 2 < n && mask[i + 1] == u'-' && mask[i + 2] != u']') {
                    hi = mask[i + 2].unicode();
                    i += 2;
                }
                FRanges.push_back({m, hi});
                ++i;
            }
            if (!closed)
                throw EMaskException(text, int(open + 1));
            t.rangeCount = static_cast<quint32>(FRanges.size()) - t.firstRange;
            if (t.rangeCount == 0)
                throw EMaskException(text, int(i + 1)); // empty set
            FTokens.push_back(t);
        } else {
            Token t{Kind::Literal};
            t.ch = c;
            FTokens.push_back(t);
        }
    }
}

bool TFileMask::TokenMatches(const Token &t, char16_t c) const
{
    switch (t.kind) {
    case Kind::Literal:
        return t.ch == c;
    case Kind::AnyChar:
        return true;
    case Kind::Set: {
        bool member = false;
        if (c <= 255) {
            for (quint32 r = 0; r < t.rangeCount && !member; ++r) {
                const Range &range = FRanges[t.firstRange + r];
                member = c >= range.lo && c <= range.hi;
            }
        }
        return member != t.inverted;
    }
    case Kind::Star:
        break;
    }
    return false;
}

bool TFileMask::Matches(QStringView text) const
{
    // A one-off test: the scanner compiles its masks once instead.
    const TMaskMatcher matcher({*this});
    std::vector<TMaskMatcher::Word> state(size_t(matcher.Words()));
    matcher.Start(state.data());
    for (const QChar c : text)
        matcher.Feed(state.data(), c.unicode());
    return matcher.Accepts(state.data());
}

// --- TMaskMatcher ------------------------------------------------------------
//
// Bit p of a state means "the tokens before position p have matched the text
// so far". Mask k owns the positions off_k .. off_k + m_k (m_k tokens), the last
// one being its accepting position. A character moves every set bit whose
// token matches it one position on; a "*" keeps its bit (it takes any
// character) and also sets the next position (it may take none). Two "*" are
// never adjacent (a run of stars is one token), so that closure is one shift.

namespace {

using Word = TMaskMatcher::Word;

void SetBit(Word *row, int bit)
{
    row[bit / 64] |= Word(1) << (bit % 64);
}

char16_t UpperUnit(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    const QChar q(c);
    return q.isSurrogate() ? c : q.toUpper().unicode();
}

} // namespace

TMaskMatcher::TMaskMatcher(const std::vector<TFileMask> &masks)
{
    int positions = 0;
    for (const TFileMask &m : masks)
        positions += int(m.FTokens.size()) + 1;
    if (masks.empty())
        return;
    FWords = (positions + 63) / 64;
    const size_t w = size_t(FWords);
    FByChar.assign(256 * w, 0);
    FAboveLatin1.assign(w, 0);
    FStars.assign(w, 0);
    FStart.assign(w, 0);
    FAccept.assign(w, 0);
    std::vector<TFileMask::Token> wide;
    int off = 0;
    for (const TFileMask &m : masks) {
        SetBit(FStart.data(), off);
        for (size_t i = 0; i < m.FTokens.size(); ++i) {
            const TFileMask::Token &t = m.FTokens[i];
            const int p = off + int(i);
            switch (t.kind) {
            case TFileMask::Kind::Star:
                SetBit(FStars.data(), p);
                break;
            case TFileMask::Kind::Literal:
                if (t.ch < 256)
                    SetBit(&FByChar[t.ch * w], p);
                else
                    FWideLiterals.push_back({t.ch, p});
                break;
            case TFileMask::Kind::AnyChar:
            case TFileMask::Kind::Set:
                for (int c = 0; c < 256; ++c)
                    if (m.TokenMatches(t, char16_t(c)))
                        SetBit(&FByChar[size_t(c) * w], p);
                if (t.kind == TFileMask::Kind::AnyChar || t.inverted)
                    SetBit(FAboveLatin1.data(), p); // never a member above 255
                break;
            }
        }
        off += int(m.FTokens.size());
        SetBit(FAccept.data(), off);
        ++off;
    }
    // Rows for the literals above 255: those characters also match what every
    // character above 255 matches.
    std::sort(FWideLiterals.begin(), FWideLiterals.end(),
              [](const WideLiteral &a, const WideLiteral &b) { return a.ch < b.ch; });
    for (const WideLiteral &l : FWideLiterals) {
        if (FWideRows.empty() || FWideRows.back().ch != l.ch) {
            FWideRows.push_back({l.ch, FWideBits.size()});
            FWideBits.insert(FWideBits.end(), FAboveLatin1.begin(), FAboveLatin1.end());
        }
        SetBit(&FWideBits[FWideRows.back().offset], l.position);
    }
    // The start state also holds what leading stars reach without a character.
    std::vector<Word> closed = FStart;
    Close(closed.data());
    FStart = std::move(closed);
}

void TMaskMatcher::Close(Word *state) const
{
    Word carry = 0;
    for (int i = 0; i < FWords; ++i) {
        const Word s = state[i] & FStars[size_t(i)];
        state[i] |= (s << 1) | carry;
        carry = s >> 63;
    }
}

void TMaskMatcher::Start(Word *state) const
{
    std::copy(FStart.begin(), FStart.end(), state);
}

const Word *TMaskMatcher::MatchingFor(char16_t c) const
{
    if (c < 256)
        return &FByChar[size_t(c) * size_t(FWords)];
    for (const WideRow &r : FWideRows)
        if (r.ch == c)
            return &FWideBits[r.offset];
    return FAboveLatin1.data();
}

void TMaskMatcher::Step(Word *state, const Word *matching) const
{
    if (FWords == 1) {
        const Word stars = FStars[0];
        Word s = ((state[0] & matching[0]) << 1) | (state[0] & stars);
        state[0] = s | ((s & stars) << 1);
        return;
    }
    Word carry = 0;
    for (int i = 0; i < FWords; ++i) {
        const Word moved = state[i] & matching[i];
        state[i] = (moved << 1) | carry | (state[i] & FStars[size_t(i)]);
        carry = moved >> 63;
    }
    Close(state);
}

void TMaskMatcher::Feed(Word *state, char16_t c) const
{
    Step(state, MatchingFor(c));
}

void TMaskMatcher::FeedUpper(Word *state, QStringView text) const
{
    for (const QChar c : text)
        Step(state, MatchingFor(UpperUnit(c.unicode())));
}

void TMaskMatcher::FeedUpperName(Word *state, std::string_view name, QString &scratch) const
{
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    if (!ascii) {
        // Decoded exactly as names are shown, so "?" takes one UTF-16 unit and a
        // set can hold a Latin-1 letter.
        scratch.resize(0);
        qs::platform::AppendDecodedFileName(scratch, name);
        FeedUpper(state, scratch);
        return;
    }
    if (FWords == 1) {
        // The common case, kept tight: one word, stop once no position is left.
        Word s = state[0];
        const Word stars = FStars[0];
        for (const char b : name) {
            const auto c = static_cast<unsigned char>(b);
            const Word m = FByChar[c >= 'a' && c <= 'z' ? c - 32 : c];
            s = ((s & m) << 1) | (s & stars);
            s |= (s & stars) << 1;
            if (!s)
                break;
        }
        state[0] = s;
        return;
    }
    for (const char b : name) {
        const auto c = static_cast<unsigned char>(b);
        Step(state, MatchingFor(c >= 'a' && c <= 'z' ? char16_t(c - 32) : char16_t(c)));
    }
}

bool TMaskMatcher::Accepts(const Word *state) const
{
    for (int i = 0; i < FWords; ++i)
        if (state[i] & FAccept[size_t(i)])
            return true;
    return false;
}
