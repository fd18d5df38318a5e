// TFrequencyForm ("Frequency Analysis"): the average power spectrum of a document's selection, with the FFT
// size and window type to analyse with, an Update button that analyses the same range again with them, and a
// read-out of the frequency and level under the mouse.
//
// How the editor uses it (user-interface thread throughout):
//  - the main window makes one form at start-up, as its child, and keeps it (the form keeps its choices and
//    the last spectrum between uses);
//  - the "Frequency Analysis" command calls ShowFrequencyAnalysis(form, document, selection);
//  - each analysis the form starts carries the form's choices (Value()) in its request, so the host's setup
//    of a TFrequencyAnalyzer only confirms it (AddAnalysisDialogs) and needs no way back to the form.
// Nothing has to be called when the run ends: the run is modal, and the form draws the finished spectrum
// once the document's analysis returns.
#pragma once

#include <QDialog>

#include "effects/freqanalyzer.h"
#include "engine/framerange.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace sonvale {

class TSpectrumPicture;
class Twavefile;

// The window's choices: the FFT size (a power of two, 32..32768) and the window type (SpectrumWindowName).
struct TFrequencyChoice {
  int fftSize = 1024;
  int windowType = 2;  // Hanning
  bool operator==(const TFrequencyChoice&) const = default;
};

class TFrequencyForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFrequencyForm(QWidget* parent = nullptr);
  ~TFrequencyForm() override;

  // Load leaves a choice the window does not offer as it was.
  void Load(const TFrequencyChoice& choice);
  TFrequencyChoice Value() const;

  // Analyses `selection` of `document` (everything without one) with the chosen FFT size and window behind
  // the progress dialog, then shows the result; a cancelled run leaves no spectrum. Remembers the document
  // and the range for Update until Forget. Returns whether the analysis ran (not when no channel is selected,
  // the document is empty or busy, nor when called again while this form's analysis runs: the run's
  // progress display keeps events flowing, and a second run would refill the spectrum being filled).
  bool Analyze(Twavefile& document, TSelection selection);
  // Whether this form's analysis is running.
  bool Analysing() const { return analysing_; }
  // Forgets the document of the last analysis; Update does nothing until the next Analyze. Call it before the
  // document goes.
  void Forget();

  const TSpectrum& Spectrum() const { return spectrum_; }
  Twavefile* Document() const { return document_; }
  QComboBox* FftSizeCombo() const { return fftSize_; }
  QComboBox* WindowCombo() const { return window_; }
  QLabel* ReadoutLabel() const { return readout_; }
  QPushButton* UpdateButton() const { return update_; }
  TSpectrumPicture* Picture() const { return picture_; }

 public slots:
  // Analyses the remembered range again with the current choices.
  void Update();

 private:
  TSpectrum spectrum_;
  Twavefile* document_ = nullptr;
  TSelection selection_;
  bool analysing_ = false;
  QComboBox* fftSize_;
  QComboBox* window_;
  QLabel* readout_;
  QPushButton* update_;
  TSpectrumPicture* picture_;
};

// The "Frequency Analysis" command: analyses `selection` of `document` (everything without one) and, when the
// analysis ran, shows the form modally with the result unless it is shown already. The form forgets the
// document when it closes.
void ShowFrequencyAnalysis(TFrequencyForm& form, Twavefile& document, TSelection selection);

}  // namespace sonvale
