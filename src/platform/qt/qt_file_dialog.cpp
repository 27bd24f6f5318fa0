#include "platform/qt/qt_file_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

std::string LocalPath(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString PathFromLocal(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace

QStringList NameFilters(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& filter : filters) {
    QString description = ToQString(filter.description);
    QString pattern = ToQString(filter.pattern);
    // Qt separates the patterns of one filter by blanks, the program by ";".
    QString qtPattern = pattern;
    qtPattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString tail = QLatin1Char('(') + pattern + QLatin1Char(')');
    if (pattern.isEmpty()) {
      list << description;
    } else if (description.endsWith(tail)) {
      description.chop(tail.size());
      list << description + QLatin1Char('(') + qtPattern + QLatin1Char(')');
    } else {
      list << description + QStringLiteral(" (") + qtPattern + QLatin1Char(')');
    }
  }
  return list;
}

FileDialogResult RunFileDialog(QWidget* parent, const FileDialogSpec& request, FileDialogMode mode,
                               const std::function<void(QFileDialog&)>& prepared) {
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode == FileDialogMode::Save ? QFileDialog::AcceptSave
                                                    : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (mode == FileDialogMode::Save && !request.confirmOverwrite) {
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  const QStringList filters = NameFilters(request.filters);
  // Qt folds runs of blanks in the filters it shows; the texts that line up
  // the patterns are put back into its list of types where it has one.
  QStringList shown;
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    shown = dialog.nameFilters();
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (types != nullptr && types->count() == filters.size()) {
      for (int i = 0; i < types->count(); ++i) types->setItemText(i, filters[i]);
      shown = filters;
    }
    const int index = std::clamp(request.filterIndex, 1, static_cast<int>(shown.size()));
    dialog.selectNameFilter(shown[index - 1]);
  }
  if (!request.initialFolder.empty()) dialog.setDirectory(PathFromLocal(request.initialFolder));
  if (!request.initialName.empty()) dialog.selectFile(PathFromLocal(request.initialName));
  if (!request.defaultExtension.empty())
    dialog.setDefaultSuffix(ToQString(request.defaultExtension));
  if (prepared) prepared(dialog);

  FileDialogResult result;
  result.accepted = dialog.exec() == QDialog::Accepted;
  const qsizetype chosen = shown.indexOf(dialog.selectedNameFilter());
  result.filterIndex = chosen >= 0 ? static_cast<int>(chosen) + 1 : request.filterIndex;
  result.folder = LocalPath(dialog.directory().absolutePath());
  if (result.accepted) {
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
      result.accepted = false;
    } else {
      const QFileInfo info(files.front());
      result.path = LocalPath(info.absoluteFilePath());
      result.fileName = LocalPath(info.fileName());
      result.folder = LocalPath(info.absolutePath());
    }
  }
  return result;
}

}  // namespace tolvane::platform::qt
