#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/qt/qt_dialog_host.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_window_host.h"
#include "qt_test_environment.h"

namespace tolvane::platform::qt {
namespace {

using testing::ModalScript;
using testing::PumpUntil;

class TickingWindow : public Window {
 public:
  using Window::Window;
  void Timer(int) override { ++ticks; }
  int ticks = 0;
};

// A main window whose timer runs, as during a measurement.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest() : window_(host_) { host_.Create(); }
  ~DialogTest() override {
    host_.KillTimer(0);
    host_.Widget()->hide();
  }
  QtWindowHost host_;
  TickingWindow window_;
};

TEST_F(DialogTest, MainWindowTimersTickWhileAMessageBoxIsOpen) {
  host_.SetTimer(0, 5);
  int ticksWhenShown = -1;
  ModalScript script([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (box == nullptr) return false;
    if (ticksWhenShown < 0) ticksWhenShown = window_.ticks;
    if (window_.ticks < ticksWhenShown + 3) return false;
    EXPECT_EQ(box->text(), QString("Data not saved. Save the file?"));
    EXPECT_EQ(box->windowTitle(), QString("Tolvane"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    box->button(QMessageBox::No)->click();
    return true;
  });
  const Answer answer = host_.ShowMessage({"Data not saved. Save the file?", "Tolvane",
                                           MessageButtons::YesNoCancel, MessageIcon::Question});
  ASSERT_FALSE(script.failed());
  EXPECT_EQ(answer, Answer::No);
  EXPECT_GE(window_.ticks, ticksWhenShown + 3);
}

TEST_F(DialogTest, MessageBoxAnswersFollowTheButtons) {
  struct Case {
    MessageButtons buttons;
    QMessageBox::StandardButton pressed;  // NoButton: closed with Esc
    Answer answer;
  };
  const Case cases[] = {
      {MessageButtons::Ok, QMessageBox::Ok, Answer::Ok},
      {MessageButtons::Ok, QMessageBox::NoButton, Answer::Ok},
      {MessageButtons::YesNo, QMessageBox::Yes, Answer::Yes},
      {MessageButtons::YesNoCancel, QMessageBox::Cancel, Answer::Cancel},
      {MessageButtons::YesNoCancel, QMessageBox::NoButton, Answer::Cancel},
  };
  for (const Case& c : cases) {
    ModalScript script([&](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      if (box == nullptr) return false;
      if (c.pressed == QMessageBox::NoButton) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        box->button(c.pressed)->click();
      }
      return true;
    });
    const Answer answer =
        host_.ShowMessage({"Cannot write. Full disk.", "Tolvane", c.buttons, MessageIcon::Stop});
    ASSERT_FALSE(script.failed());
    EXPECT_EQ(answer, c.answer) << static_cast<int>(c.buttons) << " " << c.pressed;
  }
}

// A period dialog in small: OK is refused until the text is a number.
class PeriodDialog : public Dialog {
 public:
  PeriodDialog()
      : Dialog({"PERIOD",
                "Measurement period",
                {7, 20, 120, 60},
                {{ControlKind::StaticText, -1, "  Period", {5, 5, 40, 13}, 0},
                 {ControlKind::Edit, 101, "", {50, 5, 100, 17}, 20},
                 {ControlKind::ComboList, 102, "", {5, 22, 100, 70}, 0},
                 {ControlKind::DefaultButton, 1, "&OK", {10, 40, 48, 54}, 0},
                 {ControlKind::PushButton, 2, "&Cancel", {60, 40, 98, 54}, 0}}}) {}

  void SetupDialog(DialogHost& host) override {
    host.SetControlText(101, "1 s");
    host.AddListItem(102, "Input A");
    host.AddListItem(102, "Input B");
    emptyAfterAdding = host.SelectedListItem(102) == -1;
    host.SelectListItem(102, 1);
    host.SetTimer(0, 5);
  }
  bool Ok(DialogHost& host) override {
    ++oks;
    text = host.ControlText(101);
    selected = host.SelectedListItem(102);
    if (text == "1 s") return true;
    host.ShowMessage({"Invalid value of period", "Measurement period", MessageButtons::Ok,
                      MessageIcon::Exclamation});
    return false;
  }
  void Timer(DialogHost& host, int id) override {
    ++ticks;
    if (ticks == 3) host.KillTimer(id);
  }

  bool emptyAfterAdding = false;
  int oks = 0;
  int ticks = 0;
  int selected = -1;
  std::string text;
};

TEST_F(DialogTest, DialogRunsFromItsTemplateUntilOkAgrees) {
  host_.SetTimer(0, 5);
  PeriodDialog dialog;
  int step = 0;
  int mainTicks = 0;
  ModalScript script([&](QWidget& modal) {
    if (step == 0) {
      auto* frame = qobject_cast<QDialog*>(&modal);
      if (frame == nullptr || dialog.ticks < 3) return false;
      EXPECT_EQ(frame->windowTitle(), QString("Measurement period"));
      auto* edit = frame->findChild<QLineEdit*>();
      EXPECT_EQ(edit->text(), QString("1 s"));
      EXPECT_EQ(edit->maxLength(), 20);
      auto* combo = frame->findChild<QComboBox*>();
      EXPECT_EQ(combo->currentText(), QString("Input B"));
      mainTicks = window_.ticks;
      edit->setText("fast");
      edit->setFocus();
      // Enter is OK; pressed from a slot of its own, as the message box that
      // Ok shows runs its loop inside it.
      QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
      step = 1;
      return false;
    }
    if (step == 1) {
      // Ok refused with its own message box, owned by the dialog.
      auto* box = qobject_cast<QMessageBox*>(&modal);
      if (box == nullptr) return false;
      EXPECT_EQ(box->windowTitle(), QString("Measurement period"));
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      box->button(QMessageBox::Ok)->click();
      step = 2;
      return false;
    }
    auto* frame = qobject_cast<QDialog*>(&modal);
    if (frame == nullptr || window_.ticks < mainTicks + 3) return false;
    frame->findChild<QLineEdit*>()->setText("1 s");
    for (QPushButton* button : frame->findChildren<QPushButton*>()) {
      if (button->text() == "&OK") button->click();
    }
    return true;
  });
  const Answer answer = host_.RunDialog(dialog);
  ASSERT_FALSE(script.failed());
  EXPECT_EQ(answer, Answer::Ok);
  EXPECT_EQ(dialog.oks, 2);
  EXPECT_EQ(dialog.text, "1 s");
  EXPECT_EQ(dialog.selected, 1);
  EXPECT_TRUE(dialog.emptyAfterAdding);
  EXPECT_EQ(dialog.ticks, 3);  // killed by its own handler
  EXPECT_GE(window_.ticks, mainTicks + 3);
}

TEST_F(DialogTest, EscapeAndCancelEndTheDialogWithoutOk) {
  for (bool escape : {true, false}) {
    PeriodDialog dialog;
    ModalScript script([&](QWidget& modal) {
      auto* frame = qobject_cast<QDialog*>(&modal);
      if (frame == nullptr) return false;
      if (escape) {
        QTest::keyClick(frame, Qt::Key_Escape);
      } else {
        for (QPushButton* button : frame->findChildren<QPushButton*>()) {
          if (button->text() == "&Cancel") button->click();
        }
      }
      return true;
    });
    EXPECT_EQ(host_.RunDialog(dialog), Answer::Cancel);
    ASSERT_FALSE(script.failed());
    EXPECT_EQ(dialog.oks, 0);
  }
}

TEST(DialogUnitsTest, ConvertByQuarterCharWidthAndEighthCharHeight) {
  const DialogBaseUnits units{6, 13};
  EXPECT_EQ(units.ToPixels({10, 8, 60, 32}), QRect(15, 13, 75, 39));
  EXPECT_EQ(units.ToPixels({7, 20, 187, 134}), QRect(11, 33, 270, 185));  // 10.5 and 32.5 round up
  EXPECT_EQ(units.ToPixels({0, 0, 1, 1}), QRect(0, 0, 2, 2));
}

TEST(FileFilterTest, DescriptionsAreShownAsGivenAndPatternsReadByQt) {
  const QStringList filters = NameFilters({{"Experiment data (*.tvd)", "*.tvd"},
                                           {"Text file data    (*.txt)", "*.txt"},
                                           {"All files", "*.*"},
                                           {"Data (*.tvd;*.dat)", "*.tvd;*.dat"}});
  EXPECT_EQ(filters, (QStringList{"Experiment data (*.tvd)", "Text file data    (*.txt)",
                                  "All files (*.*)", "Data (*.tvd *.dat)"}));
}

TEST_F(DialogTest, SaveDialogAppliesFilterIndexFolderAndDefaultExtension) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  FileDialogSpec request;
  request.filters = {{"Experiment data (*.tvd)", "*.tvd"}, {"Text file data    (*.txt)", "*.txt"}};
  request.filterIndex = 2;
  request.initialFolder = folder.path().toStdString();
  request.defaultExtension = "tvd";
  request.confirmOverwrite = true;

  ModalScript script([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    if (dialog == nullptr) return false;
    EXPECT_EQ(dialog->selectedNameFilter(), QString("Text file data    (*.txt)"));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    dialog->selectNameFilter("Experiment data (*.tvd)");
    dialog->selectFile("run1");
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
    return true;
  });
  const FileDialogResult result = host_.SaveFileDialog(request);
  ASSERT_FALSE(script.failed());
  ASSERT_TRUE(result.accepted);
  EXPECT_EQ(result.fileName, "run1.tvd");
  EXPECT_EQ(result.folder, QDir(folder.path()).absolutePath().toStdString());
  EXPECT_EQ(result.path, QDir(folder.path()).absoluteFilePath("run1.tvd").toStdString());
  EXPECT_EQ(result.filterIndex, 1);

  // Cancelled, the result still tells the type that was shown last.
  ModalScript cancel([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    if (dialog == nullptr) return false;
    dialog->selectNameFilter("Text file data    (*.txt)");
    dialog->reject();
    return true;
  });
  request.filterIndex = 1;
  const FileDialogResult cancelled = host_.OpenFileDialog(request);
  ASSERT_FALSE(cancel.failed());
  EXPECT_FALSE(cancelled.accepted);
  EXPECT_EQ(cancelled.filterIndex, 2);
  EXPECT_EQ(cancelled.folder, QDir(folder.path()).absolutePath().toStdString());
}

TEST_F(DialogTest, OpenDialogWithMustExistRefusesMissingFiles) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  FileDialogSpec request;
  request.filters = {{"Experiment data (*.tvd)", "*.tvd"}};
  request.initialFolder = folder.path().toStdString();
  request.mustExist = true;
  ModalScript script([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    if (dialog == nullptr) return false;
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    dialog->reject();
    return true;
  });
  EXPECT_FALSE(host_.OpenFileDialog(request).accepted);
  ASSERT_FALSE(script.failed());
}

}  // namespace
}  // namespace tolvane::platform::qt
