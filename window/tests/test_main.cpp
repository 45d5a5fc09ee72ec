// The window tests share one application object, set up as the program sets up its own.
#include "application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    balohraf::TApplication app(argc, argv);
    balohraf::InitialiseApplication();
    return RUN_ALL_TESTS();
}
