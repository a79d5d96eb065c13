#include <gtest/gtest.h>

#include "child_behaviours.h"

int main(int argc, char** argv) {
    SetTestProgramPath(argv[0]);  // children start grandchildren from it too
    int child = RunChildBehaviour(argc, argv);
    if (child >= 0) return child;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
