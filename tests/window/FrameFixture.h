// A main window made as the program makes it, with its settings in a temporary
// folder and a translation table written by the test; and the window's modes as
// the tests reach them.
#pragma once

#include "TestSupport.h"
#include "modes/DuplicatesMode.h"
#include "modes/FilesInFoldersMode.h"
#include "modes/OnlyFilesMode.h"
#include "modes/OnlyFoldersMode.h"
#include "translation/translation.h"
#include "widgets/ModePage.h"
#include "widgets/TreemapCanvas.h"
#include "window/MainForm.h"

#include <QAction>

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

template <class View> View &ModeView(const TfrmMain &frame, TModeId id)
{
    return static_cast<View &>(frame.Mode(id));
}
inline TFilesInFoldersMode &FilesInFolders(const TfrmMain &f)
{
    return ModeView<TFilesInFoldersMode>(f, TModeId::FilesInFolders);
}
inline TOnlyFilesMode &OnlyFiles(const TfrmMain &f)
{
    return ModeView<TOnlyFilesMode>(f, TModeId::OnlyFiles);
}
inline TOnlyFoldersMode &OnlyFolders(const TfrmMain &f)
{
    return ModeView<TOnlyFoldersMode>(f, TModeId::OnlyFolders);
}
inline TDuplicatesMode &Duplicates(const TfrmMain &f)
{
    return ModeView<TDuplicatesMode>(f, TModeId::Duplicates);
}
// A View > Mode entry by its name ("OnlyFiles1").
inline QAction *ModeEntry(const TfrmMain &f, const char *name)
{
    return f.findChild<QAction *>(QString::fromLatin1(name));
}

class FrameFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
        tablePath = dir.filePath("transl.dt");
    }

    void TearDown() override
    {
        frame.reset();
        LoadTranslationsFrom(dir.filePath("none"));
    }

    void WriteTable(const QByteArray &bytes);
    // English plus "Klammern" (code "xx"), whose every text is the English one in
    // brackets; the English texts are those of the shipped table.
    void WriteBracketTable();
    void SaveLanguage(const QString &code);
    // Loads the table as the program start does and makes a new, shown window.
    void Start();

    TFilesInFoldersMode &FilesInFolders() const { return ::FilesInFolders(*frame); }
    TOnlyFilesMode &OnlyFiles() const { return ::OnlyFiles(*frame); }
    TOnlyFoldersMode &OnlyFolders() const { return ::OnlyFolders(*frame); }
    TDuplicatesMode &Duplicates() const { return ::Duplicates(*frame); }
    TModePage *Page(TModeId id) const { return &frame->Page(id); }

    QTemporaryDir dir{TestTempBase() + "/window-XXXXXX"};
    QString tablePath;
    std::unique_ptr<TfrmMain> frame;
};
