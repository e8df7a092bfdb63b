// Differential conformance: every program of the corpus and a bounded set
// of generated programs run under qxlua and under the reference `lua5.1`,
// and their standard outputs must match. Programs whose behaviour is 5.0's
// own or the dialect's have hand-written expected outputs instead.
#include "tests/lua/conformance/generator.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kHere = fs::path(QX_SOURCE_DIR) / "tests/lua/conformance";
const fs::path kQxlua = fs::path(QX_BINARY_DIR) / "bin/qxlua";

struct Output {
  std::string out;
  int status = -1;
};

// Runs `program file` in `dir`, capturing standard output; standard error is
// discarded (the two interpreters word their tracebacks differently).
Output RunIn(const fs::path& dir, const std::string& program, const std::string& file) {
  const std::string cmd = "cd '" + dir.string() + "' && '" + program + "' '" + file + "' 2>/dev/null";
  Output result;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) result.out.append(buf, n);
  const int st = pclose(p);
  result.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return result;
}

// 5.0 quotes names as `name', 5.1 as 'name'.
std::string NormaliseQuotes(std::string s) {
  std::replace(s.begin(), s.end(), '`', '\'');
  return s;
}

std::vector<fs::path> LuaFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".lua") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool HaveReference() { return std::system("lua5.1 -v >/dev/null 2>&1") == 0; }

TEST(Conformance, CorpusMatchesTheReferenceInterpreter) {
  ASSERT_TRUE(fs::exists(kQxlua)) << kQxlua;
  ASSERT_TRUE(HaveReference()) << "lua5.1 is needed (packages.txt)";
  const auto files = LuaFiles(kHere / "corpus");
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    const Output ours = RunIn(f.parent_path(), kQxlua.string(), f.filename().string());
    const Output ref = RunIn(f.parent_path(), "lua5.1", f.filename().string());
    EXPECT_EQ(ours.status, ref.status);
    EXPECT_EQ(NormaliseQuotes(ours.out), NormaliseQuotes(ref.out));
  }
}

TEST(Conformance, GoldenOutputsFor50AndDialectBehaviour) {
  ASSERT_TRUE(fs::exists(kQxlua));
  const auto files = LuaFiles(kHere / "golden");
  ASSERT_FALSE(files.empty());
  int checked = 0;
  for (const fs::path& f : files) {
    fs::path expected_path = f;
    expected_path.replace_extension(".expected");
    if (!fs::exists(expected_path)) continue;  // a module used by another program
    SCOPED_TRACE(f.filename().string());
    std::ifstream in(expected_path, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    const Output ours = RunIn(f.parent_path(), kQxlua.string(), f.filename().string());
    EXPECT_EQ(ours.status, 0);
    EXPECT_EQ(ours.out, expected.str());
    checked++;
  }
  EXPECT_GT(checked, 0);
}

TEST(Conformance, GeneratedProgramsMatchTheReferenceInterpreter) {
  ASSERT_TRUE(fs::exists(kQxlua));
  ASSERT_TRUE(HaveReference());
  const fs::path dir = fs::temp_directory_path() / ("qxlua_gen_" + std::to_string(getpid()));
  fs::create_directories(dir);
  constexpr int kFiles = 20;
  constexpr int kCasesPerFile = 200;  // 4000 generated programs
  qxtest::ProgramGenerator gen(20261212);
  for (int i = 0; i < kFiles; i++) {
    const std::string name = "gen" + std::to_string(i) + ".lua";
    {
      std::ofstream out(dir / name, std::ios::binary);
      out << gen.File(kCasesPerFile);
    }
    SCOPED_TRACE(name);
    const Output ours = RunIn(dir, kQxlua.string(), name);
    const Output ref = RunIn(dir, "lua5.1", name);
    ASSERT_EQ(ref.status, 0) << "the generator wrote a program the reference rejects";
    EXPECT_EQ(ours.status, 0);
    if (ours.out != ref.out) {
      // Point at the first differing case, keeping the file for a look.
      std::istringstream a(ours.out), b(ref.out);
      std::string la, lb;
      int line = 0;
      while (std::getline(b, lb)) {
        line++;
        if (!std::getline(a, la) || la != lb) break;
      }
      ADD_FAILURE() << "first difference at output line " << line << ": ours \"" << la << "\" reference \"" << lb
                    << "\" (program kept in " << (dir / name) << ")";
      return;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
