// Reading "transl.dt": line splitting, the table's shape and choosing the language.
#include "TestSupport.h"
#include "translation/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One input for SplitTranslationLines with the lines it must give; name labels the test instance.
struct SplitCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

// Lets gtest print a case by its name instead of its raw bytes when a check fails.
void PrintTo(const SplitCase &splitCase, std::ostream *os)
{
    *os << splitCase.name;
}

class SplitLines : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitLines, GivesEveryLineOnce)
{
    EXPECT_EQ(SplitTranslationLines(GetParam().bytes), GetParam().lines);
}

// Breaks can be LF, CR LF or a lone CR, and a break at the very end adds no line, but one after an
// empty line does: "a\n\n\r\n\rb\n\n" gives a, three empty lines, b and one empty line. The last
// argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitLines,
    testing::Values(SplitCase{"Empty", QByteArray(), {}},
                    SplitCase{"NoFinalBreak", "2\nen", {"2", "en"}},
                    SplitCase{"FinalBreakMakesNoLine", "2\nen\n", {"2", "en"}},
                    SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                    SplitCase{"LoneCr", "a\rb\r", {"a", "b"}},
                    SplitCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                    SplitCase{"EmptyLinesCount", "a\n\n\r\n\rb\n\n", {"a", "", "", "", "b", ""}},
                    SplitCase{"CrThenLfIsOneBreak", "a\r\n\nb", {"a", "", "b"}},
                    SplitCase{"BomSkipped",
                              "\xEF\xBB\xBF"
                              "1\nEnglish",
                              {"1", "English"}},
                    SplitCase{"Utf8",
                              "Gr\xC3\xB6\xC3\x9F"
                              "e",
                              {QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                 "e")}}),
    [](const auto &info) { return std::string(info.param.name); });

QStringList Lines(int count)
{
    QStringList lines{QString::number(3)};
    for (int i = 1; i < count; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines;
}

TEST(ParseTable, ColumnsTakeEveryLthLineAndDropAnIncompleteRecord)
{
    for (int count : {10, 11, 12}) {
        SCOPED_TRACE(count);
        const auto table = ParseTranslationTable(Lines(count));
        ASSERT_TRUE(table.has_value());
        // Three columns of three entries each (name, code and one text), whatever the count.
        ASSERT_EQ(table->size(), 3u);
        for (int k = 0; k < 3; ++k) {
            // Line 1 + j*L + k holds entry j of language k.
            EXPECT_EQ((*table)[k], (QStringList{QStringLiteral("line %1").arg(1 + k),
                                                QStringLiteral("line %1").arg(4 + k),
                                                QStringLiteral("line %1").arg(7 + k)}));
        }
    }
}

TEST(ParseTable, RejectsWhatCannotBeATable)
{
    // No lines at all, a first line that is not a number and a negative count all give no table.
    EXPECT_FALSE(ParseTranslationTable({}).has_value());
    EXPECT_FALSE(ParseTranslationTable({"two", "English", "Deutsch", "en", "de"}).has_value());
    EXPECT_FALSE(ParseTranslationTable({"-1", "English"}).has_value());
    // Names but no codes.
    EXPECT_FALSE(ParseTranslationTable({"2", "English", "Deutsch", "en"}).has_value());
    // A huge count with few lines fails without building columns.
    EXPECT_FALSE(ParseTranslationTable({"2000000000", "English", "en"}).has_value());
}

TEST(ParseTable, ZeroLanguagesIsAnEmptyTable)
{
    // A zero count is accepted even with lines after it, and yields no columns.
    const auto table = ParseTranslationTable({"0", "English", "en"});
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE(table->empty());
}

TEST(LanguageCodes, SystemLanguagesMapToTheTableCodes)
{
    // Languages with no column in the table, and the C locale, map to en; some codes, such as cn,
    // jp and kr, differ from the two-letter ISO 639 ones.
    const std::pair<QLocale::Language, const char *> cases[] = {
        {QLocale::Arabic, "ar"},   {QLocale::Chinese, "cn"},    {QLocale::Czech, "cs"},
        {QLocale::German, "de"},   {QLocale::Greek, "el"},      {QLocale::Spanish, "es"},
        {QLocale::French, "fr"},   {QLocale::Hungarian, "hu"},  {QLocale::Italian, "it"},
        {QLocale::Japanese, "jp"}, {QLocale::Korean, "kr"},     {QLocale::Dutch, "nl"},
        {QLocale::Polish, "pl"},   {QLocale::Portuguese, "pt"}, {QLocale::Turkish, "tr"},
        {QLocale::English, "en"},  {QLocale::Swedish, "en"},    {QLocale::Russian, "en"},
        {QLocale::C, "en"},
    };
    for (const auto &[language, code] : cases)
        EXPECT_EQ(LanguageCodeFor(language), QString::fromLatin1(code)) << int(language);
}

// A temporary settings folder and table file for each test.
class LoadTranslationsTest : public testing::Test
{
protected:
    // Points user-scope settings at the temporary folder, so the codes these tests save and read
    // never touch the real settings.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Quiltspan"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
        path = dir.filePath("transl.dt");
    }

    void WriteTable(const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void SaveCode(const QVariant &value)
    {
        // Writes the key that LoadTranslationsFrom reads back, as the language that a saved code
        // selects in the tests below shows.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quiltspan");
        settings.setValue("CurrentLanguage", value);
    }

    // Three languages with CR LF breaks and three records; the empty German entry for "Stop"
    // exercises the fallback to English.
    static QByteArray ThreeLanguages()
    {
        return "3\r\nEnglish\r\nDeutsch\r\nFran\xC3\xA7"
               "ais\r\nen\r\nde\r\nfr\r\n"
               "Scan\r\nScannen\r\nAnalyser\r\n"
               "Stop\r\n\r\nArr\xC3\xAAter\r\n"
               "Ready\r\nBereit\r\nPr\xC3\xAAt\r\n";
    }

    QTemporaryDir dir{TestTempBase() + "/translation-XXXXXX"};
    QString path;
};

// The saved "DE" finds column 1 though the table says "de", and CurrentLanguageCode reports the
// saved spelling.
TEST_F(LoadTranslationsTest, SavedCodeInAnotherCaseSelectsItsLanguage)
{
    WriteTable(ThreeLanguages());
    SaveCode(QStringLiteral("DE"));
    LoadTranslationsFrom(path);
    EXPECT_EQ(CurrentLanguageIndex(), 1);
    EXPECT_EQ(CurrentLanguageCode(), "DE");
    EXPECT_EQ(Translate(u"Scan"), "Scannen");
    // Exact lookup: letter case, blanks and punctuation count.
    EXPECT_EQ(Translate(u"scan"), "scan");
    EXPECT_EQ(Translate(u"Scan "), "Scan ");
    EXPECT_EQ(Translate(u"Unknown text"), "Unknown text");
    // An empty translation falls back to English.
    EXPECT_EQ(Translate(u"Stop"), "Stop");
    // Entries 0 and 1 of English give the current language's name and code.
    EXPECT_EQ(Translate(u"English"), "Deutsch");
    EXPECT_EQ(Translate(u"en"), "de");
    EXPECT_EQ(LanguageName(2), QString::fromUtf8("Fran\xC3\xA7"
                                                 "ais"));
    EXPECT_EQ(LanguageCode(2), "fr");
}

TEST_F(LoadTranslationsTest, WithoutASavedCodeTheSystemLanguageIsUsed)
{
    WriteTable(ThreeLanguages());
    LoadTranslationsFrom(path);
    EXPECT_EQ(CurrentLanguageCode(), DefaultLanguageCode());
}

// English is column 0 and an unknown code finds no column; both leave Translate returning its
// argument.
TEST_F(LoadTranslationsTest, EnglishAndUnknownCodesLeaveTextsAsTheyAre)
{
    WriteTable(ThreeLanguages());
    for (const char *code : {"en", "xx"}) {
        SaveCode(QString::fromLatin1(code));
        LoadTranslationsFrom(path);
        EXPECT_EQ(CurrentLanguageIndex(), 0) << code;
        EXPECT_EQ(Translate(u"Scan"), "Scan");
        EXPECT_EQ(Translate(u"English"), "English");
    }
}

TEST_F(LoadTranslationsTest, ASavedValueThatIsNotATextCountsAsAbsent)
{
    WriteTable(ThreeLanguages());
    // A string list stored under the key is read as no saved code rather than as its first item.
    SaveCode(QStringList{"de", "fr"});
    EXPECT_FALSE(ReadSavedLanguageCode().has_value());
    LoadTranslationsFrom(path);
    EXPECT_EQ(CurrentLanguageCode(), DefaultLanguageCode());
}

TEST_F(LoadTranslationsTest, BrokenOrMissingFilesRunUntranslated)
{
    SaveCode(QStringLiteral("de"));
    const QByteArray broken[] = {
        "x\nEnglish\nDeutsch\nen\nde\nScan\nScannen\n", // line 0 not a number
        "2\nEnglish\nDeutsch\nen\n",                    // no code for the second language
        "",
    };
    // Each broken file is loaded right after a good one, so the checks show that a failed load
    // clears the German table and index left by the previous load.
    for (const QByteArray &bytes : broken) {
        WriteTable(ThreeLanguages());
        LoadTranslationsFrom(path);
        ASSERT_EQ(CurrentLanguageIndex(), 1);
        WriteTable(bytes);
        LoadTranslationsFrom(path);
        EXPECT_EQ(CurrentLanguageIndex(), 0) << bytes.constData();
        EXPECT_TRUE(TranslationTable().empty());
        EXPECT_EQ(Translate(u"Scan"), "Scan");
    }
    // With no file at all the table is empty, yet the saved code is still reported as current.
    QFile::remove(path);
    LoadTranslationsFrom(path);
    EXPECT_EQ(CurrentLanguageIndex(), 0);
    EXPECT_EQ(CurrentLanguageCode(), "de");
}

// What may sit at the table's path instead of a table file. Each load runs in a
// child process with a time limit (and, without a sanitizer, a memory limit),
// so a load that hangs or reads for ever fails the test instead of the machine.
TEST_F(LoadTranslationsTest, OnlyARegularFileOfBoundedSizeIsRead)
{
    SaveCode(QStringLiteral("de"));
    const QByteArray file = QFile::encodeName(path);
    // Each case builds something at the table's path and states whether loading it should give the
    // three-language table with German selected.
    const struct
    {
        const char *name;
        std::function<void()> make;
        bool loads;
    } cases[] = {
        {"FIFO without a writer", [&] { ASSERT_EQ(::mkfifo(file.constData(), 0600), 0); }, false},
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", file.constData()), 0); },
         false},
        {"folder", [&] { ASSERT_EQ(::mkdir(file.constData(), 0700), 0); }, false},
        {"table padded beyond the size limit",
         [&] {
             // Padding with zero bytes to one byte past MaxTranslationFileBytes keeps a valid
             // table at the start, so only the size can reject it.
             WriteTable(ThreeLanguages());
             ASSERT_EQ(::truncate(file.constData(), MaxTranslationFileBytes + 1), 0);
         },
         false},
        {"link to a table",
         [&] {
             // A symbolic link to a regular file is expected to load like the file itself.
             const QByteArray target = QFile::encodeName(dir.filePath("real.dt"));
             QFile real(dir.filePath("real.dt"));
             ASSERT_TRUE(real.open(QIODevice::WriteOnly));
             real.write(ThreeLanguages());
             real.close();
             ASSERT_EQ(::symlink(target.constData(), file.constData()), 0);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(file.constData());
        ::rmdir(file.constData());
        // The unlink and rmdir above clear whatever the previous case left at the path; each fails
        // quietly on the kind of entry it does not suit.
        c.make();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            // Caps the child's address space at 1 GiB so an endless read fails there; sanitizers
            // reserve far more address space, so the cap is left out under them.
            const rlimit memory{1L << 30, 1L << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            ::alarm(20);
            // The alarm above ends a child still running after 20 seconds with SIGALRM; code 4
            // remains only if LoadTranslationsFrom throws, 3 means the wrong outcome and 0 the
            // expected one.
            int code = 4; // an exception: out of memory, say
            try {
                LoadTranslationsFrom(path);
                // A load counts as done only if all three columns arrived and the saved "de"
                // selected column 1.
                const bool loaded = TranslationTable().size() == 3 && CurrentLanguageIndex() == 1;
                code = loaded == c.loads ? 0 : 3;
            } catch (...) {
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Only a normal exit with code 0 passes; a signal, such as SIGALRM from the time limit, is
        // reported by number, and anything else by its exit code.
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(clean) << (WIFSIGNALED(status)
                                   ? "ended by signal " + std::to_string(WTERMSIG(status))
                                   : "exit " + std::to_string(WEXITSTATUS(status)));
    }
}

TEST_F(LoadTranslationsTest, ZeroLanguagesGiveAnEmptyTable)
{
    SaveCode(QStringLiteral("de"));
    WriteTable("0\nEnglish\nen\nScan\n");
    LoadTranslationsFrom(path);
    EXPECT_TRUE(TranslationTable().empty());
    EXPECT_EQ(CurrentLanguageIndex(), 0);
    EXPECT_EQ(Translate(u"Scan"), "Scan");
}

TEST_F(LoadTranslationsTest, AnIncompleteLastRecordIsIgnored)
{
    // French is saved so the test can show the last complete record translating while the cut-off
    // one does not.
    SaveCode(QStringLiteral("fr"));
    // "Ready" has only its English and German lines.
    WriteTable(
        "3\nEnglish\nDeutsch\nFrancais\nen\nde\nfr\nScan\nScannen\nAnalyser\nReady\nBereit\n");
    LoadTranslationsFrom(path);
    ASSERT_EQ(TranslationTable().size(), 3u);
    // Each column keeps its name, its code and "Scan"; the partial "Ready" record is dropped from
    // all three.
    EXPECT_EQ(TranslationTable()[1].size(), 3);
    EXPECT_EQ(CurrentLanguageIndex(), 2);
    EXPECT_EQ(Translate(u"Scan"), "Analyser");
    EXPECT_EQ(Translate(u"Ready"), "Ready");
}

TEST_F(LoadTranslationsTest, ChosenLanguageIsSavedAndReadAtTheNextStart)
{
    WriteTable(ThreeLanguages());
    SaveCode(QStringLiteral("en"));
    LoadTranslationsFrom(path);
    SetCurrentLanguage(2);
    EXPECT_EQ(CurrentLanguageCode(), "fr");
    EXPECT_EQ(Translate(u"Ready"), QString::fromUtf8("Pr\xC3\xAAt"));
    SaveLanguageCode(CurrentLanguageCode());
    // Switching back to English without saving must not change what the next load picks.
    SetCurrentLanguage(0);
    LoadTranslationsFrom(path);
    EXPECT_EQ(CurrentLanguageIndex(), 2);
}

} // namespace
