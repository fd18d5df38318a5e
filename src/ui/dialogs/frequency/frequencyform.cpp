// TFrequencyForm: the window's controls, its analysis runs and Update, and the command that shows it.
#include "ui/dialogs/frequency/frequencyform.h"

#include "ui/dialogs/effects/effectdialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "effects/effectcommands.h"
#include "ui/dialogs/frequency/frequencypicture.h"

namespace sonvale {
namespace {

TFrequencyForm* analysing = nullptr;

// Marks a form as the one whose analysis runs, for as long as the run lasts.
class TAnalysingScope {
 public:
  explicit TAnalysingScope(TFrequencyForm* form) : previous_(analysing) { analysing = form; }
  ~TAnalysingScope() { analysing = previous_; }
  TAnalysingScope(const TAnalysingScope&) = delete;
  TAnalysingScope& operator=(const TAnalysingScope&) = delete;

 private:
  TFrequencyForm* previous_;
};

constexpr int kFirstFftSizeLog2 = 5;  // 32
constexpr int kLastFftSizeLog2 = 15;  // 32768
constexpr int kDefaultFftSize = 1024;
constexpr int kDefaultWindow = 2;  // Hanning
constexpr int kPanelHeight = 54;

}  // namespace

TFrequencyForm::TFrequencyForm(QWidget* parent)
    : QDialog(parent),
      fftSize_(new QComboBox(this)),
      window_(new QComboBox(this)),
      readout_(new QLabel(QStringLiteral("0:0"), this)),
      update_(new QPushButton(QStringLiteral("Update"), this)),
      picture_(new TSpectrumPicture(spectrum_, this)) {
  setWindowTitle(QStringLiteral("Frequency Analysis"));
  setMinimumSize(620, 400);
  resize(620, 400);

  for (int bits = kFirstFftSizeLog2; bits <= kLastFftSizeLog2; ++bits)
    fftSize_->addItem(QString::number(1 << bits));
  fftSize_->setCurrentText(QString::number(kDefaultFftSize));
  fftSize_->setObjectName(QStringLiteral("cbbfftsize"));
  for (int type = 0; type < kSpectrumWindows; ++type)
    window_->addItem(QString::fromLatin1(SpectrumWindowName(type)));
  window_->setCurrentIndex(kDefaultWindow);
  window_->setObjectName(QStringLiteral("cbbWindow"));
  readout_->setObjectName(QStringLiteral("cbLabel"));
  readout_->setMinimumWidth(160);
  update_->setObjectName(QStringLiteral("btn2"));
  update_->setAutoDefault(false);
  picture_->setObjectName(QStringLiteral("imgfft"));

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("pnl2"));
  frame->setFrameShape(QFrame::Panel);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setLineWidth(1);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(1, 1, 1, 1);
  frameLayout->addWidget(picture_);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("pnl1"));
  panel->setFixedHeight(kPanelHeight);
  auto* row = new QHBoxLayout(panel);
  row->addWidget(new QLabel(QStringLiteral("FFT Size:"), panel));
  row->addWidget(fftSize_);
  row->addSpacing(12);
  row->addWidget(new QLabel(QStringLiteral("Window type:"), panel));
  row->addWidget(window_);
  row->addSpacing(12);
  row->addWidget(readout_, 1);
  row->addWidget(update_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(frame, 1);
  layout->addWidget(panel);

  connect(update_, &QPushButton::clicked, this, &TFrequencyForm::Update);
  connect(picture_, &TSpectrumPicture::Readout, readout_, &QLabel::setText);
}

TFrequencyForm::~TFrequencyForm() {
  if (analysing == this) analysing = nullptr;
}

TFrequencyForm* TFrequencyForm::Analysing() {
  return analysing;
}

bool TFrequencyForm::Analyze(Twavefile& document, TSelection selection) {
  document_ = &document;
  selection_ = selection;
  bool ran = false;
  {
    TAnalysingScope scope(this);
    // Returns once the run is over: the host's progress display is modal.
    ran = FrequencyAnalysis(document, selection, spectrum_);
  }
  picture_->update();
  return ran;
}

void TFrequencyForm::Forget() {
  document_ = nullptr;
}

void TFrequencyForm::Setup(TFrequencyAnalyzer& analyzer) const {
  analyzer.fftSize = fftSize_->currentText().toInt();
  analyzer.windowType = window_->currentIndex();
}

void TFrequencyForm::Update() {
  if (document_ != nullptr) Analyze(*document_, selection_);
}

bool SetupFrequencyAnalysis(TFrequencyAnalyzer& analyzer, bool /*hasSelection*/) {
  TFrequencyForm* form = TFrequencyForm::Analysing();
  if (form == nullptr) return false;
  form->Setup(analyzer);
  return true;
}

void ShowFrequencyAnalysis(TFrequencyForm& form, Twavefile& document, TSelection selection) {
  const bool ran = form.Analyze(document, selection);
  if (form.isVisible()) return;
  if (ran) form.exec();
  form.Forget();
}

void AddAnalysisDialogs(TEffectDialogRegistry& registry) {
  registry.Add<TFrequencyAnalyzer>([](TEffectDialogs&, TEffect& effect, bool hasSelection, const TEffectPreview&) {
    return SetupFrequencyAnalysis(static_cast<TFrequencyAnalyzer&>(effect), hasSelection);
  });
}

}  // namespace sonvale
