/*
 * Builds scan trees in memory from flat lists of relative paths and sizes, and supplies the old
 * and new trees that the comparison tests share. BuildTree first gathers the paths into a nested
 * draft keyed by raw folder name, then Fill turns that draft into TDirNode folders and leaves,
 * decoding each name with DecodeFileName. Printable goes the other way for test messages: it turns
 * a name back into bytes and escapes the unprintable ones.
 */
#include "ChangeFixture.h"

#include "platform/FileNames.h"

#include <map>

namespace qs::test {

namespace {

// A folder being drafted, with its sub-folders and files under raw names, each kept in the order
// first met.
struct TDraft
{
    std::vector<std::pair<std::string, TDraft>> Dirs;
    std::vector<std::pair<std::string, qint64>> Files;

    // Linear search by name; an unknown name is appended as an empty draft, so all entries under
    // "docs/" share one draft.
    TDraft &Dir(const std::string &name)
    {
        for (auto &[n, d] : Dirs) {
            if (n == name)
                return d;
        }
        Dirs.emplace_back(name, TDraft());
        return Dirs.back().second;
    }
};

// Files go in before sub-folders, and each sub-folder is filled completely before it is attached.
void Fill(TDirNode &node, const TDraft &draft)
{
    for (const auto &[name, size] : draft.Files)
        node.AddLeaf(qs::platform::DecodeFileName(name), size);
    for (const auto &[name, sub] : draft.Dirs) {
        auto child = TDirNode::MakeChildFolder(qs::platform::DecodeFileName(name));
        Fill(*child, sub);
        node.AddChild(std::move(child));
    }
}

} // namespace

std::unique_ptr<TDirNode> BuildTree(const QString &top, const std::vector<TEntry> &entries)
{
    TDraft draft;
    for (const TEntry &e : entries) {
        TDraft *at = &draft;
        size_t from = 0;
        // Each segment before a '/' is a folder, walked or made in turn; for "removed/sub/y" this
        // descends into "removed", then "sub", and leaves from on "y".
        for (size_t slash; (slash = e.Path.find('/', from)) != std::string::npos; from = slash + 1)
            at = &at->Dir(e.Path.substr(from, slash - from));
        // A trailing '/' leaves an empty last segment, so "empty_old/" makes only a folder; a
        // repeated file path is added twice.
        if (from < e.Path.size())
            at->Files.emplace_back(e.Path.substr(from), e.Size);
    }
    auto root = TDirNode::MakeFolder(top);
    Fill(*root, draft);
    return root;
}

std::unique_ptr<TDirNode> OldFixture()
{
    // 14 files, 7212 bytes, 7 folders counting the top.
    return BuildTree(QStringLiteral("/data"), {{"same.txt", 100},
                                               {"grow.log", 1000},
                                               {"shrink.bin", 5000},
                                               {"gone.tmp", 300},
                                               {"oldname.doc", 700},
                                               {"caf\xe9.txt", 50},
                                               {"\xff\xfe", 10},
                                               {"Notes.txt", 5},
                                               {"docs/a.txt", 1},
                                               {"docs/b.txt", 2},
                                               {"removed/x", 10},
                                               {"removed/sub/y", 20},
                                               {"mixed/k", 5},
                                               {"mixed/bad\xff dir/z", 9},
                                               {"empty_old/", 0}});
}

std::unique_ptr<TDirNode> NewFixture()
{
    // 13 files, 6562 bytes; renamed files appear only under their new names, and docs lists its
    // files in the other order.
    return BuildTree(QStringLiteral("/data"), {{"same.txt", 100},
                                               {"grow.log", 1500},
                                               {"shrink.bin", 4000},
                                               {"newname.doc", 700},
                                               {"caf\xe9.txt", 80},
                                               {"caf\xc3\xa9.txt", 50},
                                               {"notes.txt", 5},
                                               {"docs/b.txt", 2},
                                               {"docs/a.txt", 1},
                                               {"mixed/k", 5},
                                               {"mixed/bad\xff dir/z", 19},
                                               {"added/n1", 40},
                                               {"added/deep/n2", 60},
                                               {"empty_new/", 0}});
}

QString Printable(const QString &text)
{
    const QByteArray bytes = qs::platform::EncodeFileName(text);
    QString out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Backslash and bytes outside 0x20 to 0x7E become \x and two lower-case hex digits, so a
        // backslash prints as \x5c.
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out += QChar(b);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace qs::test
