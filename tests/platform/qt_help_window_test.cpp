#include "platform/qt/qt_help_window.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>

#include "qt_test_environment.h"

namespace tolvane::platform::qt {
namespace {

class HelpWindowTest : public ::testing::Test {
 protected:
  HelpWindowTest() {
    Write("index.html",
          "<html><head><title>Contents</title></head><body><h1>Contents</h1>"
          "<p><a href=\"run.html\">A run</a></p></body></html>");
    Write("run.html", "<html><body><h1>A run</h1><p>Press Run.</p></body></html>");
  }
  std::filesystem::path Path(const char* name) const {
    return std::filesystem::path(folder_.path().toStdString()) / name;
  }
  void Write(const char* name, const char* html) const { std::ofstream(Path(name)) << html; }
  QUrl Url(const char* name) const {
    return QUrl::fromLocalFile(QString::fromStdString(Path(name).string()));
  }

  QTemporaryDir folder_;
  QtHelpWindow help_;
};

TEST_F(HelpWindowTest, OpensAtTheIndexAndFollowsItsLinks) {
  std::string error;
  ASSERT_TRUE(help_.ShowHelp(Path("index.html"), error)) << error;
  EXPECT_TRUE(error.empty());
  ASSERT_NE(help_.Widget(), nullptr);
  EXPECT_TRUE(help_.Widget()->isVisible());
  EXPECT_EQ(help_.Widget()->windowTitle(), "Tolvane help");
  QTextBrowser& browser = *help_.Browser();
  EXPECT_EQ(browser.source(), Url("index.html"));
  EXPECT_TRUE(browser.toPlainText().contains("Contents"));

  // The link by the keyboard: Tab to it, Enter follows it; Alt+Left comes back.
  QTest::keyClick(&browser, Qt::Key_Tab);
  QTest::keyClick(&browser, Qt::Key_Return);
  EXPECT_EQ(browser.source(), Url("run.html"));
  EXPECT_TRUE(browser.toPlainText().contains("Press Run."));
  QTest::keyClick(&browser, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(browser.source(), Url("index.html"));
  QTest::keyClick(&browser, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(browser.source(), Url("run.html"));

  // Closed and asked again: the same window, back at the index.
  QTest::keyClick(help_.Widget(), Qt::Key_Escape);
  EXPECT_FALSE(help_.Widget()->isVisible());
  QWidget* first = help_.Widget();
  ASSERT_TRUE(help_.ShowHelp(Path("index.html"), error));
  EXPECT_EQ(help_.Widget(), first);
  EXPECT_TRUE(help_.Widget()->isVisible());
  EXPECT_EQ(browser.source(), Url("index.html"));
  help_.Widget()->hide();
}

TEST_F(HelpWindowTest, AMissingHelpFileIsNamedInTheMessage) {
  const std::filesystem::path cases[] = {
      Path("missing.html"),
      std::filesystem::path(folder_.path().toStdString()),  // a folder is no page
  };
  for (const auto& path : cases) {
    std::string error;
    EXPECT_FALSE(help_.ShowHelp(path, error)) << path;
    EXPECT_EQ(error, "Cannot open the help file " + path.string() + ".");
    EXPECT_EQ(help_.Widget(), nullptr);  // no empty window
  }
}

}  // namespace
}  // namespace tolvane::platform::qt
