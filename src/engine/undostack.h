// TUndoStack: a stack of document versions (stores) for undo or redo. Item 0 is the newest.
//
// The stack owns the stores it holds; a store that falls off the bottom, or is cleared, is destroyed, which
// deletes the source files no other version refers to. Used from the user-interface thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "engine/largefile.h"

namespace sonvale {

class TUndoStack {
 public:
  static constexpr int32_t kDefaultLimit = 5;

  TUndoStack() = default;

  int32_t Limit() const { return limit_; }
  // limit := levels; when levels > 0, destroys the oldest stores until at most `levels` remain. 0 or below
  // keeps every store.
  void SetLimit(int32_t levels);
  // Puts the store on top; when the limit is exceeded, destroys the oldest.
  void Push(std::unique_ptr<TLargeFile> store);
  // Takes the newest store off the stack; nullptr when empty.
  std::unique_ptr<TLargeFile> Pop();
  bool IsEmpty() const { return items_.empty(); }
  int64_t Count() const { return static_cast<int64_t>(items_.size()); }
  // The store at depth `index` (0 = newest) without taking it; nullptr when there is none.
  const TLargeFile* Peek(int64_t index) const;
  // Destroys every store.
  void Clear();

 private:
  void TrimToLimit();

  std::deque<std::unique_ptr<TLargeFile>> items_;
  int32_t limit_ = kDefaultLimit;
};

}  // namespace sonvale
