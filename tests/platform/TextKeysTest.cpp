#include "platform/TextKeys.h"

#include <gtest/gtest.h>

using namespace qs::platform;

TEST(PathKey, UpperCasesUnitByUnitAndKeepsTheLength)
{
    EXPECT_EQ(PathKey(u"/home/Ann/report.txt"), QStringLiteral("/HOME/ANN/REPORT.TXT"));
    // The sharp s has no one-to-one upper case: it stays, the length too.
    const QString sharp = QString::fromUtf8("/stra\xc3\x9f"
                                            "e");
    EXPECT_EQ(PathKey(sharp), QString::fromUtf8("/STRA\xc3\x9f"
                                                "E"));
    EXPECT_EQ(PathKey(sharp).size(), sharp.size());
    // Escaped bytes and surrogate pairs stay as they are.
    const QString odd = QStringLiteral("a") + QChar(0xDCE9) + QString::fromUtf8("\xf0\x9f\x98\x80");
    EXPECT_EQ(PathKey(odd),
              QStringLiteral("A") + QChar(0xDCE9) + QString::fromUtf8("\xf0\x9f\x98\x80"));
}

TEST(ExtensionKey, LowerCasesAndNamesTheEmptyExtension)
{
    EXPECT_EQ(ExtensionKey(QString()), QStringLiteral("(none)"));
    EXPECT_EQ(ExtensionKey(QStringLiteral(".TXT")), QStringLiteral(".txt"));
    EXPECT_EQ(ExtensionKey(QStringLiteral(".GitIgnore")), QStringLiteral(".gitignore"));
}
