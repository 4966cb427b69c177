// The desktop application's tests: a QApplication without a display, and the
// user's folders in a fresh temporary folder so no test touches the real ones.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "tests/shell/shell_test_support.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const TempDir userFolders = UseTemporaryUserFolders();
    // The desktop settings the mouse page writes go to a keyfile in those
    // folders, never to the user's own desktop.
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
