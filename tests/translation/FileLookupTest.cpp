// Where "transl.dt" is found: beside the program, in ../share/quiltspan/ of an
// installed copy, then under the XDG data folders, whichever comes first.
#include "TestSupport.h"
#include "translation/translation.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// An installed layout in a temporary folder: prefix/bin (the program's folder),
// prefix/share/quiltspan, and three XDG data folders; the environment points at
// the last three while the test runs.
class TranslationLookupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *sub : {"prefix/bin", "prefix/share/quiltspan", "home/quiltspan",
                                "dirs1/quiltspan", "dirs2/quiltspan"})
            ASSERT_TRUE(QDir().mkpath(dir.filePath(sub)));
        savedHome = qgetenv("XDG_DATA_HOME");
        savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", dir.filePath("home").toUtf8());
        qputenv("XDG_DATA_DIRS", (dir.filePath("dirs1") + ':' + dir.filePath("dirs2")).toUtf8());
    }
    void TearDown() override
    {
        Restore("XDG_DATA_HOME", savedHome);
        Restore("XDG_DATA_DIRS", savedDirs);
    }
    static void Restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QString At(const char *place) const { return dir.filePath(place) + "/transl.dt"; }
    QString ProgramDir() const { return dir.filePath("prefix/bin"); }

    QTemporaryDir dir{TestTempBase() + "/lookup-XXXXXX"};
    QByteArray savedHome, savedDirs;
};

TEST_F(TranslationLookupTest, CandidatesComeInSearchOrder)
{
    EXPECT_EQ(TranslationFileCandidates(ProgramDir()),
              (QStringList{At("prefix/bin"), At("prefix/share/quiltspan"), At("home/quiltspan"),
                           At("dirs1/quiltspan"), At("dirs2/quiltspan")}));
}

TEST_F(TranslationLookupTest, TheFirstPlaceHoldingAFileWins)
{
    struct Case
    {
        std::vector<const char *> files;   // places that hold a transl.dt file
        std::vector<const char *> folders; // places where transl.dt is a folder
        const char *found;
    };
    const Case cases[] = {
        {{"prefix/bin", "prefix/share/quiltspan", "home/quiltspan"}, {}, "prefix/bin"},
        {{"prefix/share/quiltspan", "home/quiltspan", "dirs1/quiltspan"},
         {},
         "prefix/share/quiltspan"},
        {{"home/quiltspan", "dirs1/quiltspan"}, {}, "home/quiltspan"},
        {{"dirs2/quiltspan"}, {}, "dirs2/quiltspan"},
        // Something that is not a file does not stop the search.
        {{"dirs1/quiltspan"}, {"prefix/bin", "prefix/share/quiltspan"}, "dirs1/quiltspan"},
        // Nothing anywhere: the place beside the program, which loads as missing.
        {{}, {}, "prefix/bin"},
    };
    for (const Case &c : cases) {
        for (const char *place : {"prefix/bin", "prefix/share/quiltspan", "home/quiltspan",
                                  "dirs1/quiltspan", "dirs2/quiltspan"}) {
            QFile::remove(At(place));
            QDir(At(place)).removeRecursively();
        }
        for (const char *place : c.files) {
            QFile file(At(place));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        for (const char *place : c.folders)
            ASSERT_TRUE(QDir().mkpath(At(place)));
        EXPECT_EQ(FindTranslationFile(ProgramDir()), At(c.found)) << c.found;
    }
}

} // namespace
