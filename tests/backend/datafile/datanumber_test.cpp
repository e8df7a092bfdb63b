// Numbers of data files bounded where they are read, with a line that names
// the file and the value.
#include "backend/datafile/datanumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds every line passed to the reporter. SetUp and each case loop empty it, so counts refer to
// one call.
std::vector<std::string> gLines;

class DataNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLines.clear();
    datanumber::SetReporter([](const char* line) { gLines.push_back(line); });
  }
  // Removing the reporter keeps later tests from appending to gLines.
  void TearDown() override { datanumber::SetReporter(nullptr); }
};

TEST_F(DataNumberTest, IntegersReadAsPercentDAndBounded) {
  constexpr datanumber::IntRange kSmall{-10, 10};
  struct Case {
    const char* text;
    bool ok;
    // A case whose value stays 99 is one where ParseInt failed and never wrote to the output.
    int32_t value;  // 99 when untouched
    bool reported;
  } cases[] = {
      {"7", true, 7, false},
      {"  -3px", true, -3, false},
      {"+10", true, 10, false},
      {"11", true, 10, true},
      {"-11", true, -10, true},
      {"2147483647", true, 10, true},
      {"-2147483648", true, -10, true},
      {"99999999999999999999999", true, 10, true},
      {"abc", false, 99, false},
      {"", false, 99, false},
      {"-", false, 99, false},
  };
  for (const Case& c : cases) {
    gLines.clear();
    int32_t v = 99;
    EXPECT_EQ(datanumber::ParseInt(c.text, v, kSmall, {"levels/garden.xml", "pos"}), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    ASSERT_EQ(gLines.size(), c.reported ? 1u : 0u) << c.text;
    if (c.reported) {
      EXPECT_NE(gLines[0].find("levels/garden.xml"), std::string::npos) << gLines[0];
      EXPECT_NE(gLines[0].find("pos = "), std::string::npos) << gLines[0];
      // The line must contain the value actually stored, for example "10 is used".
      EXPECT_NE(gLines[0].find(std::to_string(c.value) + " is used"), std::string::npos) << gLines[0];
    }
  }
  int32_t v = 0;
  // Null text fails outright.
  EXPECT_FALSE(datanumber::ParseInt(nullptr, v, kSmall, {}));
}

TEST_F(DataNumberTest, FloatsReadAsPercentFAndBounded) {
  constexpr datanumber::FloatRange kUnit{0, 1};
  struct Case {
    const char* text;
    bool ok;
    float value;
    bool reported;
  } cases[] = {
      {"0.25s", true, 0.25f, false}, {"1e99", true, 1, true}, {"-0.5", true, 0, true},
      {"nan", false, 7, false},      {"inf", false, 7, false}, {"x", false, 7, false},
  };
  for (const Case& c : cases) {
    gLines.clear();
    float v = 7;
    EXPECT_EQ(datanumber::ParseFloat(c.text, v, kUnit, {"a.xml", "alpha"}), c.ok) << c.text;
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
    EXPECT_EQ(gLines.size(), c.reported ? 1u : 0u) << c.text;
  }
}

TEST_F(DataNumberTest, ListsStopAtTheFirstPieceThatIsNoNumber) {
  struct Case {
    const char* text;
    int count;
    int read;
    std::vector<int32_t> values;
  } cases[] = {
      {"1,2,3,4", 4, 4, {1, 2, 3, 4}},
      {" 1 , 2 ,3,4", 4, 4, {1, 2, 3, 4}},
      {"1,2", 4, 2, {1, 2, 0, 0}},
      {"1;2,3,4", 4, 1, {1, 0, 0, 0}},
      {"1,x,3", 3, 1, {1, 0, 0}},
      {"", 2, 0, {0, 0}},
      {"5,6,7", 2, 2, {5, 6}},
      {"2147483647,-2147483648", 2, 2, {1000000, -1000000}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> v(static_cast<size_t>(c.count), 0);
    EXPECT_EQ(datanumber::ParseIntList(c.text, v.data(), c.count, datanumber::kInts, {}), c.read) << c.text;
    EXPECT_EQ(v, c.values) << c.text;
  }
  float f[2] = {0, 0};
  EXPECT_EQ(datanumber::ParseFloatList("1.5 , -2e3", f, 2, datanumber::kFloats, {}), 2);
  EXPECT_FLOAT_EQ(f[1], -2000);
}

TEST_F(DataNumberTest, AFileWithManyBoundedNumbersGetsAFewLines) {
  // 2^40 is out of range for kInts, so each of these 100 calls asks for a line.
  for (int i = 0; i < 100; ++i) datanumber::Bound(int64_t{1} << 40, datanumber::kInts, {"big.xml", "n"});
  datanumber::Bound(5.0e9, datanumber::kFloats, {"other.xml", "f"});
  ASSERT_EQ(gLines.size(), 10u);
  // Only the first eight bounded values of a file get their own line. The ninth line says the rest
  // are silent.
  EXPECT_NE(gLines[8].find("big.xml: further numbers out of range are bounded without a line"), std::string::npos);
  // The limit is per file, so other.xml still gets its line after big.xml has been silenced.
  EXPECT_NE(gLines[9].find("other.xml: f = 5e+09 is out of range; 1e+06 is used"), std::string::npos) << gLines[9];
  // A value that is in range comes back unchanged and adds no line.
  EXPECT_EQ(datanumber::Bound(-7, datanumber::kInts, {}), -7);
}

TEST_F(DataNumberTest, AScopeNamesTheFileOfNumbersReadWithoutOne) {
  // With no file given and no FileScope open, the line names "a data file".
  datanumber::Bound(int64_t{1} << 40, datanumber::kInts, {nullptr, "a"});
  {
    datanumber::FileScope level("levels/attic.xml");
    {
      datanumber::FileScope inner("atlases/manor.xml");
      datanumber::Bound(int64_t{1} << 40, datanumber::kInts, {nullptr, "b"});
    }
    datanumber::Bound(int64_t{1} << 40, datanumber::kInts, {nullptr, "c"});
    datanumber::Bound(int64_t{1} << 40, datanumber::kInts, {"main.xml", "d"});
    // A reader given no file keeps the one its caller named.
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
      datanumber::FileScope unnamed(none);
      datanumber::Bound(int64_t{1} << 40, datanumber::kInts, {nullptr, "e"});
    }
  }
  ASSERT_EQ(gLines.size(), 6u);
  EXPECT_EQ(gLines[4].find("Data: levels/attic.xml: e = "), 0u) << gLines[4];
  EXPECT_EQ(gLines[5].find("Data: levels/attic.xml: e = "), 0u) << gLines[5];
  EXPECT_EQ(gLines[0].find("Data: a data file: a = "), 0u) << gLines[0];
  EXPECT_EQ(gLines[1].find("Data: atlases/manor.xml: b = "), 0u) << gLines[1];
  EXPECT_EQ(gLines[2].find("Data: levels/attic.xml: c = "), 0u) << gLines[2];
  EXPECT_EQ(gLines[3].find("Data: main.xml: d = "), 0u) << gLines[3];
}

}  // namespace
