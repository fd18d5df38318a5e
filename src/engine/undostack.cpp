// TUndoStack: push, pop, peek and the limit that drops the oldest versions.
#include "engine/undostack.h"

namespace sonvale {

// Lowering the limit trims at once; raising it later does not bring back stores already destroyed.
void TUndoStack::SetLimit(int32_t levels) {
  limit_ = levels;
  TrimToLimit();
}

// A null store is ignored, leaving the stack as it was.
void TUndoStack::Push(std::unique_ptr<TLargeFile> store, TUndoOperation operation) {
  if (!store) return;
  items_.push_front({std::move(store), operation});
  TrimToLimit();
}

// Only the store is returned and the item's operation is dropped with it, so read Operation(0)
// before popping.
std::unique_ptr<TLargeFile> TUndoStack::Pop() {
  if (items_.empty()) return nullptr;
  std::unique_ptr<TLargeFile> top = std::move(items_.front().store);
  items_.pop_front();
  return top;
}

const TLargeFile* TUndoStack::Peek(int64_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].store.get();
}

TUndoOperation TUndoStack::Operation(int64_t index) const {
  if (index < 0 || index >= Count()) return TUndoOperation::None;
  return items_[static_cast<size_t>(index)].operation;
}

void TUndoStack::Clear() {
  items_.clear();
}

// The back of the deque is the oldest version: with a limit of 5, a sixth push destroys the store
// at index 5.
void TUndoStack::TrimToLimit() {
  if (limit_ <= 0) return;
  while (Count() > limit_) items_.pop_back();
}

}  // namespace sonvale
