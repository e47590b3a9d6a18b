/*
 * Keeps one language table and the current language in a single static state. LoadTranslationsFrom
 * resets that state, takes the saved or system language code, then reads the file, splits it into
 * lines, parses the lines into columns and makes current the column whose code matches. Translate
 * finds each English text in column 0 and returns the same row of the current column.
 * LoadTranslationsFrom and SetCurrentLanguage reinstall Qt's catalogue after changing the state,
 * and the chosen code is kept in the per-user settings.
 */
#include "translation.h"

#include "QtTranslations.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

struct TranslationState
{
    TTranslationTable table;
    int currentIndex = 0;
    // May name a language the table lacks, such as the saved or system code; currentIndex then
    // stays 0, which is English.
    QString currentCode;
};

// Built on the first call, so no order of static initialisation between files matters.
TranslationState &State()
{
    static TranslationState state;
    return state;
}

const QString kSettingName = QStringLiteral("CurrentLanguage");

} // namespace

QSettings UserSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QCoreApplication::applicationName());
}

QStringList SplitTranslationLines(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    const QString text = QString::fromUtf8(data);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break, so "a\r\nb" gives "a" and "b" with no empty line between
        // them.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a break is kept; a break at the very end leaves start equal to n and
    // adds nothing.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

std::optional<TTranslationTable> ParseTranslationTable(const QStringList &lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int languages = lines[0].trimmed().toInt(&ok);
    if (!ok || languages < 0)
        return std::nullopt;
    TTranslationTable table;
    // Zero languages gives an empty table rather than a failure, and Translate then returns every
    // text unchanged.
    if (languages == 0)
        return table;
    const qsizetype entries = (lines.size() - 1) / languages;
    // Every column needs its name and its code; checked before anything is made,
    // so a bogus count cannot make a huge table.
    if (entries < 2)
        return std::nullopt;
    table.resize(static_cast<size_t>(languages));
    for (int k = 0; k < languages; ++k) {
        QStringList &column = table[static_cast<size_t>(k)];
        column.reserve(entries);
        for (qsizetype j = 0; j < entries; ++j)
            column.append(lines[1 + j * languages + k]);
    }
    return table;
}

std::optional<QString> ReadSavedLanguageCode()
{
    const QSettings settings = UserSettings();
    const QVariant value = settings.value(kSettingName);
    // A missing value, or one of any other type, counts as unsaved, so the system language
    // applies.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void SaveLanguageCode(const QString &code)
{
    QSettings settings = UserSettings();
    settings.setValue(kSettingName, code);
    settings.sync();
}

QStringList TranslationFileCandidates(const QString &programDir)
{
    const QString name = QStringLiteral("transl.dt");
    const QDir dir(programDir);
    QStringList candidates = {
        dir.filePath(name),
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/quiltspan/") + name)),
    };
    for (const QString &dataDir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates.append(QDir(dataDir).filePath(QStringLiteral("quiltspan/") + name));
    return candidates;
}

QString FindTranslationFile(const QString &programDir)
{
    const QStringList candidates = TranslationFileCandidates(programDir);
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    // The list always holds the two program-relative paths, so first() has an entry; reading it
    // then fails and the program stays untranslated.
    return candidates.first();
}

void LoadTranslations()
{
    LoadTranslationsFrom(FindTranslationFile(QCoreApplication::applicationDirPath()));
}

void LoadTranslationsFrom(const QString &filePath)
{
    TranslationState &state = State();
    // The system language is the default, and a saved string overrides it even when no column has
    // that code.
    state.currentCode = DefaultLanguageCode();
    if (const auto saved = ReadSavedLanguageCode())
        state.currentCode = *saved;
    // The state is cleared before reading, so a failed read leaves an empty table and English
    // instead of the previous table.
    state.table.clear();
    state.currentIndex = 0;
    // Qt's texts go back to English until a language of the new table is current.
    InstallQtTranslations();

    // Only a regular file of bounded size is read: a FIFO or a link to a device
    // put in its place must not hang the start or fill the memory.
    const std::optional<QByteArray> bytes =
        qs::platform::ReadRegularFile(filePath, MaxTranslationFileBytes);
    if (!bytes)
        return;
    auto table = ParseTranslationTable(SplitTranslationLines(*bytes));
    if (!table)
        return;
    state.table = std::move(*table);
    // The parser guarantees at least two entries per column, so entry 1, the code, exists. Case is
    // ignored, the first match wins, and no match leaves index 0.
    for (size_t k = 0; k < state.table.size(); ++k) {
        if (state.table[k][1].compare(state.currentCode, Qt::CaseInsensitive) == 0) {
            state.currentIndex = static_cast<int>(k);
            break;
        }
    }
    // The second install loads the catalogue of the language just matched.
    InstallQtTranslations();
}

QString Translate(QStringView text)
{
    const TranslationState &state = State();
    const int index = state.currentIndex;
    // Index 0 (English) and an index past the table both return the text unchanged.
    if (index <= 0 || static_cast<size_t>(index) >= state.table.size())
        return text.toString();
    const QStringList &english = state.table[0];
    for (qsizetype p = 0; p < english.size(); ++p) {
        if (english[p] == text) {
            const QString &translated = state.table[static_cast<size_t>(index)][p];
            // An empty cell means the text is untranslated in that language, so the English text
            // is returned.
            return translated.isEmpty() ? text.toString() : translated;
        }
    }
    return text.toString();
}

QString LanguageCodeFor(QLocale::Language language)
{
    // Gives the table's codes, including "cn", "jp" and "kr", which LocaleForLanguageCode maps
    // back; any other language gives "en".
    switch (language) {
    case QLocale::Arabic:
        return QStringLiteral("ar");
    case QLocale::Chinese:
        return QStringLiteral("cn");
    case QLocale::Czech:
        return QStringLiteral("cs");
    case QLocale::German:
        return QStringLiteral("de");
    case QLocale::Greek:
        return QStringLiteral("el");
    case QLocale::Spanish:
        return QStringLiteral("es");
    case QLocale::French:
        return QStringLiteral("fr");
    case QLocale::Hungarian:
        return QStringLiteral("hu");
    case QLocale::Italian:
        return QStringLiteral("it");
    case QLocale::Japanese:
        return QStringLiteral("jp");
    case QLocale::Korean:
        return QStringLiteral("kr");
    case QLocale::Dutch:
        return QStringLiteral("nl");
    case QLocale::Polish:
        return QStringLiteral("pl");
    case QLocale::Portuguese:
        return QStringLiteral("pt");
    case QLocale::Turkish:
        return QStringLiteral("tr");
    default:
        return QStringLiteral("en");
    }
}

QString DefaultLanguageCode()
{
    return LanguageCodeFor(QLocale::system().language());
}

int CurrentLanguageIndex()
{
    return State().currentIndex;
}

QString CurrentLanguageCode()
{
    return State().currentCode;
}

void SetCurrentLanguage(int index)
{
    TranslationState &state = State();
    // An out-of-range index changes nothing. The code is not saved here; SaveLanguageCode does
    // that separately.
    if (index < 0 || static_cast<size_t>(index) >= state.table.size())
        return;
    state.currentIndex = index;
    state.currentCode = state.table[static_cast<size_t>(index)][1];
    InstallQtTranslations();
}

const TTranslationTable &TranslationTable()
{
    return State().table;
}

QString LanguageName(int index)
{
    const TTranslationTable &table = State().table;
    // An index outside the table gives an empty string.
    return index >= 0 && static_cast<size_t>(index) < table.size()
               ? table[static_cast<size_t>(index)][0]
               : QString();
}

QString LanguageCode(int index)
{
    const TTranslationTable &table = State().table;
    return index >= 0 && static_cast<size_t>(index) < table.size()
               ? table[static_cast<size_t>(index)][1]
               : QString();
}
