// What a path is, asked with a time limit: the answers, and a mount that never
// answers costs the asker no more than the limit.
#include "platform/PathProbe.h"

#include "DeadMount.h"
#include "TempTree.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qs::platform;
using namespace std::chrono_literals;

TEST(PathProbe, TellsFoldersFilesAndMissingPathsWithTheirRealPath)
{
    qs::test::TempTree t;
    t.File("dir/file.json", 1234);
    t.Link("dir", "link");
    const QString base = t.Path();

    const auto folder = AskAboutPath(base + QStringLiteral("/link/"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Error, 0);
    EXPECT_TRUE(folder->IsFolder);
    EXPECT_EQ(folder->Canonical, QDir(base).canonicalPath() + QStringLiteral("/dir"));

    const auto file = AskAboutPath(base + QStringLiteral("/link/../dir/file.json"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->IsRegularFile);
    EXPECT_FALSE(file->IsFolder);
    EXPECT_EQ(file->Size, 1234);

    for (const QString &missing : {base + QStringLiteral("/nothing"), QString()}) {
        const auto none = AskAboutPath(missing);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->Error, ENOENT);
        EXPECT_FALSE(none->Reason.isEmpty());
        EXPECT_FALSE(none->IsFolder || none->IsRegularFile);
    }
}

TEST(PathProbe, AMountThatNeverAnswersCostsNoMoreThanTheLimit)
{
    qs::test::TempTree t;
    t.Dir("dead");
    qs::test::DeadMount mount(t.Bytes("dead"));
    if (!mount.Skip().empty())
        GTEST_SKIP() << mount.Skip();
    const QString path = t.Path() + QStringLiteral("/dead/scan.json");

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(AskAboutPath(path, 300ms));
    EXPECT_LT(clock.elapsed(), 1500);
    // Asked again while the first question is still blocked: it is joined, and
    // its time is already up.
    clock.restart();
    const TPathQuestion again(path, 300ms);
    EXPECT_TRUE(again.OutOfTime());
    EXPECT_FALSE(again.Answer(1000ms));
    EXPECT_LT(clock.elapsed(), 500);

    // Once the mount fails for good, the question ends with its error.
    mount.Release();
    const TPathQuestion later(path, 5000ms);
    const std::optional<TPathFacts> answer = later.Answer(5000ms);
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->Error, 0);
}
