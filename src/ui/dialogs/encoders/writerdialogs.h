// TWriterDialogs: the settings dialogs of the compressed formats (MP3, FLAC, Ogg Vorbis, Opus, WMA, AAC),
// each made on its first use and kept for as long as this object lives, so that every dialog opens with
// what the user chose last time.
#pragma once

#include <functional>

#include "ui/common/dialogcache.h"

class QWidget;

namespace sonvale {

class TAACEncoderForm;
class TAudioWriter;
class TWMAEncoderForm;
class Tflacsettings;
class Tmpegsettings;
class Toggsettings;
class Topussettings;

class TWriterDialogs {
 public:
  // `parent` (the main window, or nullptr) is the parent of the dialogs.
  explicit TWriterDialogs(QWidget* parent);
  ~TWriterDialogs();
  TWriterDialogs(const TWriterDialogs&) = delete;
  TWriterDialogs& operator=(const TWriterDialogs&) = delete;

  // Shows the settings dialog of the writer's format, modally, and on OK hands the choices to the writer.
  // False when the user cancels, and for a writer without a dialog here (it is not asked).
  bool Ask(TAudioWriter& writer);

  // What the dialogs' "Tags..." button does from now on; an empty action hides it.
  void SetTagsReview(std::function<void()> review) { tagsReview_ = std::move(review); }
  const std::function<void()>& TagsReview() const { return tagsReview_; }

  Tmpegsettings& Mpeg();
  Tflacsettings& Flac();
  Toggsettings& Ogg();
  Topussettings& Opus();
  TWMAEncoderForm& Wma();
  TAACEncoderForm& Aac();

 private:
  template <class TDialog>
  TDialog& Dialog(TDialogCache<TDialog>& cache);

  QWidget* parent_;
  std::function<void()> tagsReview_;
  TDialogCache<Tmpegsettings> mpeg_;
  TDialogCache<Tflacsettings> flac_;
  TDialogCache<Toggsettings> ogg_;
  TDialogCache<Topussettings> opus_;
  TDialogCache<TWMAEncoderForm> wma_;
  TDialogCache<TAACEncoderForm> aac_;
};

}  // namespace sonvale
