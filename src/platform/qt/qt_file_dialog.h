#pragma once

#include <QStringList>
#include <functional>

#include "platform/ui_types.h"

class QWidget;
class QFileDialog;

namespace tolvane::platform::qt {

enum class FileDialogMode { Open, Save };

// The name filters as Qt reads them: each filter's description, with its
// pattern added in brackets when the description does not end with it.
QStringList NameFilters(const std::vector<FileFilter>& filters);

// Runs Qt's own (not the desktop's) file dialog, so it behaves the same
// everywhere. `prepared`, when given, sees the dialog before it runs (tests
// use it to answer the dialog).
FileDialogResult RunFileDialog(QWidget* parent, const FileDialogSpec& request, FileDialogMode mode,
                               const std::function<void(QFileDialog&)>& prepared = {});

}  // namespace tolvane::platform::qt
