/*
 * Tests for moving items to the trash: the home trash under the data home, the restore records
 * (.trashinfo) written beside each item, fresh names when names collide, partial failure, names
 * that are not UTF-8, long names, and the choice of a volume's trash folder. ReadRecord and
 * RestorePath parse a record back into the path a desktop would restore. Roots makes the whole
 * fixture the scan root, so every item the tests pass to MovePathsToTrash lies inside the scanned
 * tree.
 */
#include "platform/Trash.h"
#include "FsHelpers.h"
#include "platform/FileNames.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

using qs::platform::DecodeFileName;
using namespace qs::test;

namespace {

// Paths go through DecodeFileName, not fromUtf8, so that a name whose bytes are not UTF-8 reaches
// the trash code unchanged.
QString P(const SafeTempTree &t, const QByteArray &rel)
{
    return DecodeFileName(t.Bytes(rel).toStdString());
}

// The key=value lines of a .trashinfo record, with its header checked.
QMap<QByteArray, QByteArray> ReadRecord(const QByteArray &path)
{
    // The header, Path= and DeletionDate= give the minimum of three lines. Lines with no '=' or
    // with '=' first are skipped, and a repeated key keeps its last value.
    QMap<QByteArray, QByteArray> out;
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    EXPECT_GE(lines.size(), 3) << path.constData();
    if (lines.isEmpty())
        return out;
    EXPECT_EQ(lines[0], "[Trash Info]");
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1);
    }
    return out;
}

// What the desktop would restore the record to.
QByteArray RestorePath(const QByteArray &trash, const QByteArray &name)
{
    // Path= is stored percent-encoded, so it is decoded back to raw bytes and compared with
    // t.Bytes rather than with a QString. A missing record gives an empty result.
    return QByteArray::fromPercentEncoding(
        ReadRecord(trash + "/info/" + name + ".trashinfo").value("Path"));
}

// The whole fixture folder as the scanned tree.
qs::platform::ScanRoots Roots(const SafeTempTree &t)
{
    return {qs::platform::RecordScanRoot(t.Path())};
}

QByteArray Uid()
{
    return QByteArray::number(::getuid());
}

struct HomeCase
{
    const char *Label;
    // For MissingXdgDataHome, "data/deeper" is not created beforehand, so the trash and its
    // parents must be made on demand.
    QByteArray DataHome; // relative to the tree; empty: XDG_DATA_HOME unset
    QByteArray Trash;    // expected home trash, relative to the tree
};

void PrintTo(const HomeCase &c, std::ostream *os)
{
    *os << c.Label;
}

class HomeTrash : public ::testing::TestWithParam<HomeCase>
{
protected:
    SafeTempTree t;
};

TEST_P(HomeTrash, MovesItemsWithRestoreRecordsAndTouchesNothingElse)
{
    const HomeCase &c = GetParam();
    ScopedHome home(t, "home", c.DataHome); // a home without .local/share
    t.File("work/a.txt", 5);
    t.File("work/dir/inner/x.bin", 7);
    t.File("work/keep.txt", 3);
    t.Dir("target");
    t.File("target/kept", 1);
    // The link points outside "work"; the test below checks that the link itself moves and that
    // its target stays where it is.
    t.Link(t.Bytes("target"), "work/link");

    // The clock is read before the move. Each DeletionDate must fall between one second before
    // this and one second after the move, which allows for whole-second rounding.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(qs::platform::MovePathsToTrash(
        {P(t, "work/a.txt"), P(t, "work/dir"), P(t, "work/link")}, Roots(t)));

    const QByteArray trash = t.Bytes(c.Trash);
    EXPECT_EQ(Names(t.Bytes("work")), QList<QByteArray>{"keep.txt"});
    EXPECT_EQ(Names(trash + "/files"), (QList<QByteArray>{"a.txt", "dir", "link"}));
    EXPECT_EQ(Names(trash + "/info"),
              (QList<QByteArray>{"a.txt.trashinfo", "dir.trashinfo", "link.trashinfo"}));
    EXPECT_TRUE(Exists(trash + "/files/dir/inner/x.bin"));
    EXPECT_EQ(Names(t.Bytes("target")), QList<QByteArray>{"kept"}); // the link moved, not this
    // The trash, files and info folders must each have mode 0700.
    for (const char *part : {"", "/files", "/info"})
        EXPECT_EQ(Mode(trash + part), 0700) << part;

    for (const char *name : {"a.txt", "dir", "link"}) {
        EXPECT_EQ(RestorePath(trash, name), t.Bytes("work/") + name);
        const QByteArray date =
            ReadRecord(trash + "/info/" + name + ".trashinfo").value("DeletionDate");
        // DeletionDate is checked as YYYY-MM-DDThh:mm:ss with no zone, then parsed with
        // Qt::ISODate to check its range.
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")
                        .match(QString::fromLatin1(date))
                        .hasMatch())
            << date.constData();
        const qint64 when =
            QDateTime::fromString(QString::fromLatin1(date), Qt::ISODate).toSecsSinceEpoch();
        EXPECT_GE(when, before - 1);
        EXPECT_LE(when, QDateTime::currentSecsSinceEpoch() + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Homes, HomeTrash,
    ::testing::Values(HomeCase{"DefaultDataHome", {}, "home/.local/share/Trash"},
                      HomeCase{"MissingXdgDataHome", "data/deeper", "data/deeper/Trash"}),
    [](const auto &info) { return std::string(info.param.Label); });

class TrashTest : public ::testing::Test
{
protected:
    SafeTempTree t;
    ScopedHome home{t, "home"};
    QByteArray trash = t.Bytes("home/.local/share/Trash");
};

TEST_F(TrashTest, CollidingNamesGetFreshNamesAndNeverReplaceAnything)
{
    t.File("one/same.txt", 1);
    t.File("two/same.txt", 2);
    // An earlier record holds "same.txt"; an orphan without a record holds "same.txt.3".
    t.File("home/.local/share/Trash/info/same.txt.trashinfo", 9);
    t.File("home/.local/share/Trash/files/same.txt", 9);
    t.File("home/.local/share/Trash/files/same.txt.3", 33);

    ASSERT_TRUE(
        qs::platform::MovePathsToTrash({P(t, "one/same.txt"), P(t, "two/same.txt")}, Roots(t)));
    EXPECT_EQ(RestorePath(trash, "same.txt.2"), t.Bytes("one/same.txt"));
    EXPECT_EQ(RestorePath(trash, "same.txt.4"), t.Bytes("two/same.txt"));
    EXPECT_EQ(QFileInfo(QString::fromUtf8(trash + "/files/same.txt.2")).size(), 1);
    EXPECT_EQ(QFileInfo(QString::fromUtf8(trash + "/files/same.txt.4")).size(), 2);
    EXPECT_EQ(QFileInfo(QString::fromUtf8(trash + "/files/same.txt.3")).size(), 33);
    EXPECT_FALSE(Exists(trash + "/info/same.txt.3.trashinfo"));
}

TEST_F(TrashTest, FailsForMissingAndRepeatedPathsButHandlesTheOthers)
{
    t.File("w/a", 1);
    t.File("w/b", 1);
    t.File("w/c", 1);
    ::unlink(t.Bytes("w/b").constData()); // removed outside the program

    // "w/b" is missing and the second "w/a" is already gone, so the call reports failure, yet "a"
    // and "c" are still trashed with their records.
    EXPECT_FALSE(qs::platform::MovePathsToTrash(
        {P(t, "w/a"), P(t, "w/b"), P(t, "w/c"), P(t, "w/a")}, Roots(t)));
    EXPECT_TRUE(Names(t.Bytes("w")).isEmpty());
    EXPECT_EQ(Names(trash + "/files"), (QList<QByteArray>{"a", "c"}));
    EXPECT_EQ(Names(trash + "/info"), (QList<QByteArray>{"a.trashinfo", "c.trashinfo"}));
}

TEST_F(TrashTest, EmptyListSucceedsAndMakesNothing)
{
    EXPECT_TRUE(qs::platform::MovePathsToTrash({}, Roots(t)));
    // An empty list must not create the trash folders, not even ".local".
    EXPECT_FALSE(Exists(t.Bytes("home/.local")));
    // A single empty path is a failure, not an empty list.
    EXPECT_FALSE(qs::platform::MovePathsToTrash({QString()}, Roots(t)));
}

TEST_F(TrashTest, NameThatIsNotUtf8KeepsItsBytes)
{
    // The bytes \xe9 and \xff are not valid UTF-8. The record must percent-encode them, along with
    // the space (%20) and "%" itself (%25).
    const QByteArray name("caf\xe9 \xff%.txt");
    t.File("w/" + name, 4);
    const QString path = P(t, "w/" + name);
    ASSERT_NE(path.toUtf8(), t.Bytes("w/" + name)); // really not UTF-8

    ASSERT_TRUE(qs::platform::MoveItemToTrash(path, Roots(t)));
    EXPECT_TRUE(Exists(trash + "/files/" + name));
    const QByteArray record = ReadAll(trash + "/info/" + name + ".trashinfo");
    EXPECT_TRUE(record.contains("caf%E9%20%FF%25.txt")) << record.constData();
    EXPECT_EQ(RestorePath(trash, name), t.Bytes("w/" + name));
}

TEST_F(TrashTest, LongNameLeavesRoomForTheRecordSuffix)
{
    // 250 bytes plus ".trashinfo" (10 bytes) makes 260, which is longer than the usual 255-byte
    // name limit. The trashed name may therefore be shortened, so the test finds it by listing
    // files/ instead of assuming it.
    const QByteArray name(250, 'n');
    t.File("w/" + name, 1);
    ASSERT_TRUE(qs::platform::MoveItemToTrash(P(t, "w/" + name), Roots(t)));
    const QList<QByteArray> files = Names(trash + "/files");
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(Exists(trash + "/info/" + files[0] + ".trashinfo"));
    EXPECT_EQ(RestorePath(trash, files[0]), t.Bytes("w/" + name));
}

struct VolumeCase
{
    const char *Label;
    // The sticky bit is part of this mode: 01777 is sticky and 0777 is not.
    int SharedMode;    // mode of $topdir/.Trash, 0: none
    bool SharedIsLink; // $topdir/.Trash is a symbolic link to such a folder
    QByteArray Expected;
};

void PrintTo(const VolumeCase &c, std::ostream *os)
{
    *os << c.Label;
}

class VolumeTrash : public ::testing::TestWithParam<VolumeCase>
{
protected:
    SafeTempTree t;
};

TEST_P(VolumeTrash, PicksTheTrashFolderWithItsChecks)
{
    const VolumeCase &c = GetParam();
    t.Dir("vol/sub");
    if (c.SharedMode != 0) {
        const QByteArray shared = c.SharedIsLink ? t.Bytes("elsewhere") : t.Bytes("vol/.Trash");
        ::mkdir(shared.constData(), 0700);
        ::chmod(shared.constData(), mode_t(c.SharedMode));
        if (c.SharedIsLink)
            t.Link(shared, "vol/.Trash");
    }
    // A shared $topdir/.Trash is used, as .Trash/<uid>, only when it is a real folder with the
    // sticky bit. Otherwise the test expects $topdir/.Trash-<uid>, created with mode 0700.
    const QByteArray expected = t.Bytes("vol/" + c.Expected + Uid());
    EXPECT_EQ(qs::platform::VolumeTrashFolder(t.Bytes("vol")), expected);
    for (const char *part : {"", "/files", "/info"})
        EXPECT_EQ(Mode(expected + part), 0700) << part;

    // Items go there with a Path= relative to the volume's top folder.
    t.File("vol/sub/f.txt", 3);
    ASSERT_TRUE(
        qs::platform::MoveItemToVolumeTrash(P(t, "vol/sub/f.txt"), Roots(t), t.Bytes("vol")));
    EXPECT_FALSE(Exists(t.Bytes("vol/sub/f.txt")));
    EXPECT_TRUE(Exists(expected + "/files/f.txt"));
    // In a volume trash, Path= is relative to the volume's top folder, here "sub/f.txt", not an
    // absolute path.
    EXPECT_EQ(RestorePath(expected, "f.txt"), "sub/f.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, VolumeTrash,
    ::testing::Values(VolumeCase{"NoSharedTrash", 0, false, ".Trash-"},
                      VolumeCase{"StickySharedTrash", 01777, false, ".Trash/"},
                      VolumeCase{"SharedTrashWithoutStickyBit", 0777, false, ".Trash-"},
                      VolumeCase{"SharedTrashIsALink", 01777, true, ".Trash-"}),
    [](const auto &info) { return std::string(info.param.Label); });

} // namespace
