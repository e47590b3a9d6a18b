// A main window made as the program makes it, with its settings in a temporary
// folder and a translation table written by the test; and the window's modes as
// the tests reach them.
#pragma once

#include "TestSupport.h"
#include "modes/DuplicatesView.h"
#include "modes/FilesInFoldersView.h"
#include "modes/OnlyFilesView.h"
#include "modes/OnlyFoldersView.h"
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
inline TFilesInFoldersView &FilesInFolders(const TfrmMain &f)
{
    return ModeView<TFilesInFoldersView>(f, TModeId::FilesInFolders);
}
inline TOnlyFilesView &OnlyFiles(const TfrmMain &f)
{
    return ModeView<TOnlyFilesView>(f, TModeId::OnlyFiles);
}
inline TOnlyFoldersView &OnlyFolders(const TfrmMain &f)
{
    return ModeView<TOnlyFoldersView>(f, TModeId::OnlyFolders);
}
inline TDuplicatesView &Duplicates(const TfrmMain &f)
{
    return ModeView<TDuplicatesView>(f, TModeId::Duplicates);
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

    TFilesInFoldersView &FilesInFolders() const { return ::FilesInFolders(*frame); }
    TOnlyFilesView &OnlyFiles() const { return ::OnlyFiles(*frame); }
    TOnlyFoldersView &OnlyFolders() const { return ::OnlyFolders(*frame); }
    TDuplicatesView &Duplicates() const { return ::Duplicates(*frame); }
    ModePage *Page(TModeId id) const { return &frame->Page(id); }

    QTemporaryDir dir{TestTempBase() + "/window-XXXXXX"};
    QString tablePath;
    std::unique_ptr<TfrmMain> frame;
};
