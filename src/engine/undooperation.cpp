// The stable keys of the undo operations.
#include "engine/undooperation.h"

namespace sonvale {
namespace {

// Indexed by TUndoOperation. A key, once written to a journal, never changes meaning.
constexpr std::string_view kKeys[kUndoOperationCount] = {
    "",           "delete",   "trim",         "mute",      "insert-silence", "swap-channels", "cut",
    "paste",      "convert",  "trim-silence", "edit-tags", "normalize",      "loudness",      "volume",
    "fade-in",    "fade-out", "invert",       "reverse",   "filter",         "equalize",      "smooth",
    "noise-gate", "limiter",  "compressor",   "declick",        "record",
    "add-marker", "add-region", "move-marker", "rename-marker", "delete-marker", "edit-markers",
    "markers-at-silences",
};

}  // namespace

std::string_view UndoOperationKey(TUndoOperation operation) {
  const auto index = static_cast<int>(operation);
  return index < kUndoOperationCount ? kKeys[index] : std::string_view();
}

TUndoOperation UndoOperationFromKey(std::string_view key) {
  if (key.empty()) return TUndoOperation::None;
  for (int i = 1; i < kUndoOperationCount; ++i) {
    if (kKeys[i] == key) return static_cast<TUndoOperation>(i);
  }
  return TUndoOperation::None;
}

}  // namespace sonvale
