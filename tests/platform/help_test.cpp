#include "platform/help.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;

// A build tree or an installation: a program folder beside a share folder.
class HelpPlaceTest : public ::testing::Test {
 protected:
  HelpPlaceTest() {
    std::string pattern = (fs::temp_directory_path() / "tolvane-help-XXXXXX").string();
    if (::mkdtemp(pattern.data())) root_ = pattern;
    fs::create_directories(root_ / "bin");
  }
  ~HelpPlaceTest() override {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  void Put(const fs::path& page) const {
    fs::create_directories(page.parent_path());
    std::ofstream(page) << "<html></html>";
  }

  fs::path root_;
};

TEST_F(HelpPlaceTest, TheShareFolderFirstThenAHelpFolderNextToTheProgram) {
  const fs::path program = root_ / "bin";
  const fs::path shared = root_ / "share" / "tolvane" / "help" / "index.html";
  const fs::path beside = root_ / "bin" / "help" / "index.html";

  EXPECT_EQ(FindHelpIndex(program), shared);  // neither: where it belongs
  Put(beside);
  EXPECT_EQ(FindHelpIndex(program), beside);
  Put(shared);
  EXPECT_EQ(FindHelpIndex(program), shared);
  EXPECT_EQ(FindHelpIndex(root_ / "bin" / ""), shared);  // a trailing separator
}

TEST(ProgramFolder, IsTheFolderOfThisTestProgram) {
  const fs::path folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(folder / "platform_tests"));
}

}  // namespace
}  // namespace tolvane::platform
