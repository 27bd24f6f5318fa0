#include "qt_test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace tolvane::platform::qt::testing {

namespace {

// One application object for the whole test program, on the offscreen
// platform unless the caller chose another.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

struct ModalScript::Timers {
  QTimer step;
  QTimer watchdog;
};

ModalScript::ModalScript(std::function<bool(QWidget&)> step, int timeoutMs)
    : timers_(std::make_unique<Timers>()), failed_(std::make_unique<bool>(false)) {
  auto finished = std::make_shared<bool>(false);
  QObject::connect(&timers_->step, &QTimer::timeout, [this, step, finished] {
    if (*finished) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && step(*modal)) {
      *finished = true;
      timers_->step.stop();
    }
  });
  QObject::connect(&timers_->watchdog, &QTimer::timeout, [this] {
    *failed_ = true;
    timers_->step.stop();
    for (int i = 0; i < 10; ++i) {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) break;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
      QCoreApplication::processEvents();
    }
  });
  timers_->step.start(5);
  timers_->watchdog.setSingleShot(true);
  timers_->watchdog.start(timeoutMs);
}

ModalScript::~ModalScript() = default;

}  // namespace tolvane::platform::qt::testing
