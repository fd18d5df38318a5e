// TSaveRegionsDialog ("Save Regions As"): the format, the name pattern and the folder of the files that
// "save each region" makes, with a preview of the first file names and their count worked out as the fields
// change. Save is refused, with the reason in the dialog, while the plan has a problem (a bad pattern, two
// parts with the same name, a file that exists already, a folder that does not): nothing is written until
// every name is free.
//
// The dialog knows no document: it is loaded with the document's markers, length and base name and the
// last choice, and hands back the choice and its plan. User-interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "engine/regionplan.h"
#include "tags/markerlist.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace sonvale {

// One format the dialog offers: its name in the list (the save dialog's filter) and its file extension.
struct TRegionFormat {
  QString name;
  std::string extension;  // without the dot
};

// What is cut into parts.
struct TRegionSource {
  TMarkerList markers;
  int64_t length = 0;
  std::string baseName;  // the document's name without folder and extension
};

struct TSaveRegionsChoice {
  static constexpr const char* kDefaultPattern = "%n-%03d-%t";
  int format = 0;  // index into the formats
  QString pattern = QString::fromLatin1(kDefaultPattern);
  QString folder;
  bool operator==(const TSaveRegionsChoice&) const = default;
};

class TSaveRegionsDialog : public QDialog {
  Q_OBJECT

 public:
  // The preview lists this many names; the count says how many there are in all.
  static constexpr int kPreviewNames = 6;

  explicit TSaveRegionsDialog(std::vector<TRegionFormat> formats, QWidget* parent = nullptr);

  void Load(const TRegionSource& source, const TSaveRegionsChoice& choice);
  TSaveRegionsChoice Value() const;
  // The parts and names the fields give now, checked against the folder as it is now.
  TRegionPlan Plan() const;

  QComboBox* FormatBox() const { return format_; }
  QLineEdit* PatternEdit() const { return pattern_; }
  QLineEdit* FolderEdit() const { return folder_; }
  QPushButton* BrowseButton() const { return browse_; }
  QListWidget* Preview() const { return preview_; }
  QLabel* CountLabel() const { return count_; }
  QLabel* ProblemLabel() const { return problem_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  // Closes only while the plan holds; otherwise the preview shows why.
  void accept() override;

 private:
  void UpdatePreview();
  void Browse();

  std::vector<TRegionFormat> formats_;
  TRegionSource source_;
  QComboBox* format_;
  QLineEdit* pattern_;
  QLineEdit* folder_;
  QPushButton* browse_;
  QListWidget* preview_;
  QLabel* count_;
  QLabel* problem_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace sonvale
