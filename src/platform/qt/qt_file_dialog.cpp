#include "platform/qt/qt_file_dialog.h"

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

FileDialogResult RunFileDialog(QWidget* parent, const FileDialogSpec& spec, FileDialogMode mode,
                               const std::function<void(QFileDialog&)>& prepared) {
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode == FileDialogMode::Save ? QFileDialog::AcceptSave
                                                    : QFileDialog::AcceptOpen);
  dialog.setFileMode(spec.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (mode == FileDialogMode::Save && !spec.confirmOverwrite) {
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  const QStringList filters = NameFilters(spec.filters);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = std::clamp(spec.filterIndex, 1, static_cast<int>(filters.size()));
    dialog.selectNameFilter(filters[index - 1]);
  }
  if (!spec.initialFolder.empty()) dialog.setDirectory(PathFromLocal(spec.initialFolder));
  if (!spec.initialName.empty()) dialog.selectFile(PathFromLocal(spec.initialName));
  if (!spec.defaultExtension.empty()) dialog.setDefaultSuffix(ToQString(spec.defaultExtension));
  if (prepared) prepared(dialog);

  FileDialogResult result;
  result.accepted = dialog.exec() == QDialog::Accepted;
  const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
  result.filterIndex = chosen >= 0 ? static_cast<int>(chosen) + 1 : spec.filterIndex;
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
