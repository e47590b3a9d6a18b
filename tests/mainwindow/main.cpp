// Widget tests need a QApplication (the offscreen platform is set by the test runner).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quiltspan"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
