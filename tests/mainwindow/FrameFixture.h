// A main window made as the program makes it, with its settings in a temporary
// folder and a translation table written by the test.
#pragma once

#include "TestSupport.h"
#include "mainwindow/MainForm.h"
#include "translation/translation.h"

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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

    QTemporaryDir dir{TestTempBase() + "/mainwindow-XXXXXX"};
    QString tablePath;
    std::unique_ptr<TfrmMain> frame;
};
