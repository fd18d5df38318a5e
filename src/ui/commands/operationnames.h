// The words Undo and Redo name an operation with ("Undo Fade In"), in the user's language.
#pragma once

#include <QString>

#include "engine/undooperation.h"

namespace sonvale {

// The translated name of `operation`; empty for None.
QString OperationName(TUndoOperation operation);

}  // namespace sonvale
