/*
 * Checks the identifier helpers. Each of 1000 fresh 16-byte ids carries the version and variant
 * bits, and none repeats. Ids built from an eight-byte adapter address match fixed texts. This
 * machine's own id has 16 characters, with even and odd positions each kept in their own range.
 */
#include "core/runtime/uniqueid.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace {

TEST(UniqueId, FreshIdsAreVersionFourAndDistinct) {
  std::set<std::array<uint8_t, 16>> seen;
  for (int i = 0; i < 1000; ++i) {
    std::array<uint8_t, 16> id{};
    ASSERT_TRUE(CreateUniqueId(id.data()));
    EXPECT_EQ(id[7] & 0xF0, 0x40);  // high nibble of the third field
    // The top two bits of byte 8 must be binary 10, the variant that standard ids use.
    EXPECT_EQ(id[8] & 0xC0, 0x80);
    EXPECT_TRUE(seen.insert(id).second);
  }
}

TEST(ComputerId, DerivedFromTheAdapterAddress) {
  struct Case {
    std::array<uint8_t, 8> address;
    const char* id;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, "@B@C@D@E@F@G@H@I"},
      {{0, 0, 0, 0, 0, 0, 0x99, 0x77}, "@B@C@D@E@F@G@H@I"},  // the last two bytes never count
      {{1, 2, 3, 4, 5, 6, 0, 0}, "CBACGDAECFBGAHDI"},
      {{0xFF, 0, 0, 0, 0, 0, 0, 0}, "_I@C@D@E@F@G@H_P"},
  };
  for (const Case& c : cases) EXPECT_STREQ(ComputerIdFromAddress(c.address.data()).CStr(), c.id);
}

TEST(ComputerId, MachineIdHasTheShapeOfOne) {
  const std::string id = GetComputerId().CStr();
  ASSERT_EQ(id.size(), 16u);
  for (std::size_t i = 0; i < id.size(); i += 2) {
    EXPECT_GE(id[i], 0x40);
    EXPECT_LE(id[i], 0x5F);
    EXPECT_GE(id[i + 1], 0x42);
    EXPECT_LE(id[i + 1], 0x50);
  }
}

}  // namespace
