// TDialogCache<T>: a dialog made on first use and kept, so that it opens with what the user chose last time.
//
// One owner: the cache. It holds the dialog in a unique_ptr and deletes it when it goes. The dialog may still
// have a Qt parent (the main window), which places it over that window and makes it modal to it; Qt's parent
// does not own it here, because the cache always goes first: every cache is a member of the parent window or
// of an object the window owns, and members are destroyed before the window's QWidget part deletes its
// children (deleting a child takes it out of its parent's list, so the parent never sees it again).
// Sharing the dialog between a QPointer and the parent ("whichever goes first") would make the order of
// teardown decide who deletes it; a cache that outlived its parent is a fault of its owner's layout.
// User-interface thread only.
#pragma once

#include <memory>
#include <utility>

namespace sonvale {

template <class T>
class TDialogCache {
 public:
  TDialogCache() = default;
  TDialogCache(const TDialogCache&) = delete;
  TDialogCache& operator=(const TDialogCache&) = delete;
  TDialogCache(TDialogCache&&) noexcept = default;
  TDialogCache& operator=(TDialogCache&&) noexcept = default;

  // The dialog; `make()` (returning a std::unique_ptr to T or to a class derived from it) makes it on the
  // first call only.
  template <class Make>
  T& Get(Make&& make) {
    if (!dialog_) dialog_ = std::forward<Make>(make)();
    return *dialog_;
  }

  // The dialog when it was made already, else nullptr (for work that must not make it).
  T* Made() const { return dialog_.get(); }

 private:
  std::unique_ptr<T> dialog_;
};

}  // namespace sonvale
