#include "data/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

std::vector<std::uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SafeFileTest, WritesNewAndReplacesOldWithoutLeftovers) {
  TempFolder folder;
  const fs::path path = folder / "run.tvd";
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(path, BytesOf("first"), &error)) << error;
  EXPECT_EQ(ReadText(path), "first");

  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileReplacing(path, BytesOf("second, longer"), &error)) << error;
  EXPECT_EQ(ReadText(path), "second, longer");
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileReplacing(path, {}, &error)) << error;
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"run.tvd"});
}

TEST(SafeFileTest, ReplacingThroughALinkKeepsTheLink) {
  TempFolder folder;
  WriteText(folder / "real.tvd", "old");
  fs::create_symlink("real.tvd", folder / "link.tvd");
  ASSERT_TRUE(WriteFileReplacing(folder / "link.tvd", BytesOf("new"), nullptr));
  EXPECT_TRUE(fs::is_symlink(folder / "link.tvd"));
  EXPECT_EQ(ReadText(folder / "real.tvd"), "new");
}

TEST(SafeFileTest, FailuresReportFalseAndLeaveTheOldFile) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(folder / "missing" / "run.tvd", BytesOf("x"), &error));
  EXPECT_NE(error, "");

  fs::create_directory(folder / "sub.tvd");
  error.clear();
  EXPECT_FALSE(WriteFileReplacing(folder / "sub.tvd", BytesOf("x"), &error));
  EXPECT_NE(error, "");
  EXPECT_TRUE(fs::is_directory(folder / "sub.tvd"));

  EXPECT_FALSE(WriteFileReplacing(folder.Path() / "", BytesOf("x"), nullptr));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"sub.tvd"});
}

// Running as the superuser, a folder without write permission still takes
// files; a file-size limit makes the write itself fail part way instead.
TEST(SafeFileTest, WriteFailingPartWayKeepsTheOldFileAndRemovesThePartialOne) {
  TempFolder folder;
  const fs::path path = folder / "run.tvd";
  WriteText(path, "the previous experiment");

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = WriteFileReplacing(path, std::vector<std::uint8_t>(100000, 0x41), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_NE(error, "");
  EXPECT_EQ(ReadText(path), "the previous experiment");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"run.tvd"});
}

TEST(SafeFileTest, WriteProtectedFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  TempFolder folder;
  const fs::path path = folder / "kept.tvd";
  WriteText(path, "kept");
  fs::permissions(path, fs::perms::owner_read);
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(path, BytesOf("lost"), &error));
  EXPECT_EQ(error, "the file is write-protected");
  EXPECT_EQ(ReadText(path), "kept");
}

TEST(SafeFileTest, ReadsWholeFilesWithinTheLimit) {
  TempFolder folder;
  WriteText(folder / "hundred", std::string(100, 'h'));
  WriteText(folder / "empty", "");
  WriteText(folder / "locked", "read me");
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(folder / "folder");

  struct Case {
    const char* name;
    std::uintmax_t limit;
    bool reads;
    std::size_t size;
  } cases[] = {
      {"hundred", 100, true, 100},
      {"hundred", 99, false, 0},
      {"empty", 10, true, 0},
      {"locked", kMaxReadBytes, true, 7},
      {"absent", kMaxReadBytes, false, 0},
      {"folder", kMaxReadBytes, false, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto bytes = ReadFileBytes(folder / c.name, &error, c.limit);
    ASSERT_EQ(bytes.has_value(), c.reads) << c.name << " " << c.limit;
    if (bytes) {
      EXPECT_EQ(bytes->size(), c.size) << c.name;
    } else {
      EXPECT_NE(error, "") << c.name;
    }
  }
  EXPECT_EQ(*ReadFileBytes(folder / "locked", nullptr), BytesOf("read me"));
}

}  // namespace
}  // namespace tolvane
