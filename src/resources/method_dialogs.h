#pragma once

#include "platform/ui_types.h"

namespace tolvane::resources {

constexpr int kMethodEditId = 101;

const platform::DialogTemplate& MethodInsertDialog();  // "METHOD_INSERT"
const platform::DialogTemplate& MethodDeleteDialog();  // "METHOD_DELETE"

}  // namespace tolvane::resources
