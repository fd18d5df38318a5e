// TUndoStack: push, pop, peek and the limit that drops the oldest versions.
#include "engine/undostack.h"

namespace sonvale {

void TUndoStack::SetLimit(int32_t levels) {
  limit_ = levels;
  TrimToLimit();
}

void TUndoStack::Push(std::unique_ptr<TLargeFile> store) {
  if (!store) return;
  items_.push_front(std::move(store));
  TrimToLimit();
}

std::unique_ptr<TLargeFile> TUndoStack::Pop() {
  if (items_.empty()) return nullptr;
  std::unique_ptr<TLargeFile> top = std::move(items_.front());
  items_.pop_front();
  return top;
}

const TLargeFile* TUndoStack::Peek(int64_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

void TUndoStack::Clear() {
  items_.clear();
}

void TUndoStack::TrimToLimit() {
  if (limit_ <= 0) return;
  while (Count() > limit_) items_.pop_back();
}

}  // namespace sonvale
