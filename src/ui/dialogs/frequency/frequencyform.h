// TFrequencyForm ("Frequency Analysis"): the average power spectrum of a document's selection, with the FFT
// size and window type to analyse with, an Update button that analyses the same range again with them, and a
// read-out of the frequency and level under the mouse.
//
// How the editor uses it (user-interface thread throughout):
//  - the main window makes one form at start-up, as its child, and keeps it (the form keeps its choices and
//    the last spectrum between uses);
//  - the "Frequency Analysis" command calls ShowFrequencyAnalysis(form, document, selection);
//  - the host's SetupEffect answers a TFrequencyAnalyzer with SetupFrequencyAnalysis(analyzer, hasSelection):
//      if (auto* analyzer = dynamic_cast<TFrequencyAnalyzer*>(&effect))
//        return SetupFrequencyAnalysis(*analyzer, hasSelection);
// Nothing has to be called when the run ends: the run is modal, and the form draws the finished spectrum
// once the document's analysis returns.
#pragma once

#include <QDialog>

#include "engine/framerange.h"
#include "effects/freqanalyzer.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace sonvale {

class TSpectrumPicture;
class Twavefile;

class TFrequencyForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFrequencyForm(QWidget* parent = nullptr);
  ~TFrequencyForm() override;

  // Analyses `selection` of `document` (everything without one) with the chosen FFT size and window behind
  // the progress dialog, then shows the result; a cancelled run leaves no spectrum. Remembers the document
  // and the range for Update until Forget. Returns whether the analysis ran (not when no channel is selected,
  // the document is empty or busy).
  bool Analyze(Twavefile& document, TSelection selection);
  // Forgets the document of the last analysis; Update does nothing until the next Analyze. Call it before the
  // document goes.
  void Forget();
  // Hands the analysis the chosen FFT size and window type.
  void Setup(TFrequencyAnalyzer& analyzer) const;

  // The form whose Analyze is running, or nullptr.
  static TFrequencyForm* Analysing();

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
  QComboBox* fftSize_;
  QComboBox* window_;
  QLabel* readout_;
  QPushButton* update_;
  TSpectrumPicture* picture_;
};

// Answers the document's request to set up a frequency analysis: the analysis takes the choices of the form
// that started it. False (nothing runs) when no form started it.
bool SetupFrequencyAnalysis(TFrequencyAnalyzer& analyzer, bool hasSelection);

// The "Frequency Analysis" command: analyses `selection` of `document` (everything without one) and, when the
// analysis ran, shows the form modally with the result unless it is shown already. The form forgets the
// document when it closes.
void ShowFrequencyAnalysis(TFrequencyForm& form, Twavefile& document, TSelection selection);

}  // namespace sonvale
