// TUndoStack: a stack of document versions (stores) for undo or redo. Item 0 is the newest. Each version
// carries the operation that lies between it and the version the document went on to (Delete, Fade In), for
// the Undo and Redo commands to name.
//
// The stack owns the stores it holds; a store that falls off the bottom, or is cleared, is destroyed, which
// deletes the source files no other version refers to. Used from the user-interface thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "engine/largefile.h"
#include "engine/undooperation.h"

namespace sonvale {

class TUndoStack {
 public:
  static constexpr int32_t kDefaultLimit = 5;

  TUndoStack() = default;

  int32_t Limit() const { return limit_; }
  // limit := levels; when levels > 0, destroys the oldest stores until at most `levels` remain. 0 or below
  // keeps every store.
  void SetLimit(int32_t levels);
  // Puts the store on top with the operation it undoes (or redoes); when the limit is exceeded, destroys the
  // oldest.
  void Push(std::unique_ptr<TLargeFile> store, TUndoOperation operation = TUndoOperation::None);
  // Takes the newest store off the stack; nullptr when empty.
  std::unique_ptr<TLargeFile> Pop();
  bool IsEmpty() const { return items_.empty(); }
  int64_t Count() const { return static_cast<int64_t>(items_.size()); }
  // The store at depth `index` (0 = newest) without taking it; nullptr when there is none.
  const TLargeFile* Peek(int64_t index) const;
  // The operation of the store at depth `index`; None when there is no such store.
  TUndoOperation Operation(int64_t index = 0) const;
  // Destroys every store.
  void Clear();

 private:
  void TrimToLimit();

  struct TItem {
    std::unique_ptr<TLargeFile> store;
    TUndoOperation operation;
  };
  std::deque<TItem> items_;
  int32_t limit_ = kDefaultLimit;
};

}  // namespace sonvale
