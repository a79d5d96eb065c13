#include <gtest/gtest.h>

#include "child_behaviours.h"

int main(int argc, char** argv) {
    int child = RunChildBehaviour(argc, argv);
    if (child >= 0) return child;
    SetTestProgramPath(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
