#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/help.h"

class QTextBrowser;
class QWidget;

namespace tolvane::platform::qt {

// The program's help window: a window of its own beside the main window that
// shows the help's HTML pages with Qt's text browser, with buttons to the
// index, back and forward. It is made on first use and kept (hidden when
// closed) until this object goes, so asking again brings it to the front.
class QtHelpWindow final : public HelpViewer {
 public:
  QtHelpWindow();
  ~QtHelpWindow() override;
  QtHelpWindow(const QtHelpWindow&) = delete;
  QtHelpWindow& operator=(const QtHelpWindow&) = delete;

  bool ShowHelp(const std::filesystem::path& index, std::string& error) override;

  // The window and its browser; null until help was first shown.
  QWidget* Widget() const;
  QTextBrowser* Browser() const;

 private:
  class Frame;
  std::unique_ptr<Frame> frame_;
};

}  // namespace tolvane::platform::qt
