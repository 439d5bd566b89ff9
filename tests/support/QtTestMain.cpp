#include <QApplication>

#include <gtest/gtest.h>

// GoogleTest with a QApplication for the window tests; headless unless a platform is chosen,
// also while the tests are being listed.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
