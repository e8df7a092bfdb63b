/*
 * Checks that the generated version header names the program and has a major version of at least
 * one.
 */
#include <gtest/gtest.h>

#include "qxversion.h"

TEST(Build, VersionConstantsAreGenerated) {
  EXPECT_STREQ(QX_INTERNAL_NAME, "quillmere");
  EXPECT_GE(QX_VERSION_MAJOR, 1);
}
