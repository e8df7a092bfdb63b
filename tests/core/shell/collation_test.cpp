/*
 * Tests loading a collation library from a build folder: "with" holds a library that exports the
 * entry, "without" holds one that does not. SetCollationSource installs a function that hands out
 * the compare entry, and TSettingsMap orders its keys by that entry. IsLoaded checks whether a
 * library is still mapped without mapping it, which shows when a handler gives its library up.
 */
#include "core/shell/dllcollatehandler.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/base/sharedstring.h"
#include "core/runtime/settings.h"

namespace {

const std::string kWith = std::string(QX_BINARY_DIR) + "/tests/collate/with";
const std::string kWithout = std::string(QX_BINARY_DIR) + "/tests/collate/without";

// RTLD_NOLOAD returns a handle only when the library is already loaded; dlclose drops the extra
// reference that call took.
bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TDllCollateHandler* g_handler = nullptr;
// A plain function can be installed as the source, so it reads the handler through a global; with
// no handler it gives a null entry.
TCollationCompare TestSource() { return g_handler ? g_handler->GetEntry() : nullptr; }

// The keys come back in map order, and so show the comparison in force at the time.
std::vector<std::string> SettingsOrder(const std::vector<const char*>& keys) {
  TSettingsMap map;
  for (const char* key : keys) map[TSharedString(key)] = "1";
  std::vector<std::string> order;
  for (const auto& [key, value] : map) order.emplace_back(key.CStr());
  return order;
}

class CollationTest : public ::testing::Test {
 protected:
  // The source is cleared before the handler is deleted, so no entry into the library stays
  // installed.
  void TearDown() override {
    SetCollationSource(nullptr);
    delete g_handler;
    g_handler = nullptr;
  }
};

TEST_F(CollationTest, LibraryDecidesTheOrderOfSettings) {
  const std::vector<const char*> keys = {"banana", "Apple", "cherry", "Date", "apple2", "_x"};
  SetCollationSource(nullptr);
  // Bytewise: 'A' and 'D' (65, 68) come before '_' (95), which comes before lowercase letters.
  EXPECT_EQ(SettingsOrder(keys), (std::vector<std::string>{"Apple", "Date", "_x", "apple2", "banana", "cherry"}));

  g_handler = CreateCollateHandler(kWith);
  ASSERT_NE(g_handler, nullptr);
  SetCollationSource(TestSource);
  // Results of +-512 keep their sign: nothing merges, nothing flips.
  EXPECT_EQ(SettingsOrder(keys), (std::vector<std::string>{"_x", "Apple", "apple2", "banana", "cherry", "Date"}));
  EXPECT_EQ(CompareStrings("APPLE", "apple"), 0);
  EXPECT_LT(g_handler->Compare("a", "B"), 0);
}

// A library that lacks the entry gives no handler and is unloaded again; a missing path also gives
// none.
TEST_F(CollationTest, LibraryWithoutTheEntryIsUnloaded) {
  EXPECT_EQ(CreateCollateHandler(kWithout), nullptr);
  EXPECT_FALSE(IsLoaded(kWithout + "/qxlocale.so"));
  EXPECT_EQ(CreateCollateHandler(kWith + "/nothing-here"), nullptr);
  // The test programs' own folder holds no library: bytewise order.
  EXPECT_EQ(PlatformCollationSource(), nullptr);
  SetCollationSource(PlatformCollationSource);
  EXPECT_LT(CompareStrings("Z", "a"), 0);
}

// The moved-from handler has a null entry, and deleting it leaves the library loaded. The library
// is unloaded only when the moved handler goes out of scope. A trailing slash on the folder is
// accepted.
TEST_F(CollationTest, MovedHandlerKeepsTheLibraryUntilItGoes) {
  const std::string path = kWith + "/qxlocale.so";
  TDllCollateHandler* made = CreateCollateHandler(kWith + "/");
  ASSERT_NE(made, nullptr);
  {
    TDllCollateHandler moved(std::move(*made));
    EXPECT_EQ(made->GetEntry(), nullptr);
    delete made;  // the emptied one frees nothing
    EXPECT_TRUE(IsLoaded(path));
    EXPECT_GT(moved.Compare("b", "A"), 0);
  }
  EXPECT_FALSE(IsLoaded(path));
}

}  // namespace
