#include "FileMask.h"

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
    // Every token but "*" consumes exactly one character, so the classic
    // backtrack-to-last-star walk is exact and needs no recursion.
    const size_t m = FTokens.size();
    const qsizetype n = text.size();
    size_t p = 0;
    qsizetype t = 0;
    size_t starP = SIZE_MAX;
    qsizetype starT = 0;
    while (t < n) {
        if (p < m && FTokens[p].kind == Kind::Star) {
            starP = p++;
            starT = t;
        } else if (p < m && TokenMatches(FTokens[p], text[t].unicode())) {
            ++p;
            ++t;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < m && FTokens[p].kind == Kind::Star)
        ++p;
    return p == m;
}
