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

constexpr int kFirstFftSizeLog2 = 5;  // 32
constexpr int kLastFftSizeLog2 = 15;  // 32768
constexpr int kPanelHeight = 54;

}  // namespace

// spectrum_ is declared before the widgets, so it is already built when picture_ is handed a
// reference to it here. Every widget has this dialog as parent, and Qt deletes them with it.
TFrequencyForm::TFrequencyForm(QWidget* parent)
    : QDialog(parent),
      fftSize_(new QComboBox(this)),
      window_(new QComboBox(this)),
      readout_(new QLabel(QStringLiteral("0:0"), this)),
      update_(new QPushButton(tr("Update"), this)),
      picture_(new TSpectrumPicture(spectrum_, this)) {
  setWindowTitle(tr("Frequency Analysis"));
  setMinimumSize(620, 400);
  resize(620, 400);

  // Exponents 5 to 15 give eleven entries, "32", "64" and so on up to "32768". Load finds a size
  // through this text, and Value turns the text back into the number.
  for (int bits = kFirstFftSizeLog2; bits <= kLastFftSizeLog2; ++bits)
    fftSize_->addItem(QString::number(1 << bits));
  fftSize_->setObjectName(QStringLiteral("cbbfftsize"));
  for (int type = 0; type < kSpectrumWindows; ++type)
    window_->addItem(QString::fromLatin1(SpectrumWindowName(type)));
  // Load must come after both combos are filled. Before that, findText and count find nothing and
  // the default choice (1024, window type 2) would be left unset.
  Load(TFrequencyChoice{});
  window_->setObjectName(QStringLiteral("cbbWindow"));
  readout_->setObjectName(QStringLiteral("cbLabel"));
  readout_->setMinimumWidth(160);
  update_->setObjectName(QStringLiteral("btn2"));
  // This keeps the button from becoming the dialog's default when it has focus, so Enter does not
  // start another analysis through it.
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
  row->addWidget(new QLabel(tr("FFT Size:"), panel));
  row->addWidget(fftSize_);
  row->addSpacing(12);
  row->addWidget(new QLabel(tr("Window type:"), panel));
  row->addWidget(window_);
  row->addSpacing(12);
  row->addWidget(readout_, 1);
  row->addWidget(update_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The stretch factor of 1 gives the picture all spare height; the panel below keeps its fixed
  // kPanelHeight.
  layout->addWidget(frame, 1);
  layout->addWidget(panel);

  connect(update_, &QPushButton::clicked, this, &TFrequencyForm::Update);
  // The picture sends no Readout where nothing can be read, so the label keeps the last text it
  // got.
  connect(picture_, &TSpectrumPicture::Readout, readout_, &QLabel::setText);
}

TFrequencyForm::~TFrequencyForm() = default;

void TFrequencyForm::Load(const TFrequencyChoice& choice) {
  // A size the combo does not offer, such as 1000, gives -1 and leaves the current size. A window
  // type outside 0 to count-1 is likewise ignored.
  const int size = fftSize_->findText(QString::number(choice.fftSize));
  if (size >= 0) fftSize_->setCurrentIndex(size);
  if (choice.windowType >= 0 && choice.windowType < window_->count())
    window_->setCurrentIndex(choice.windowType);
}

TFrequencyChoice TFrequencyForm::Value() const {
  // "1024" gives 1024. The window type is the combo index, which follows SpectrumWindowName's
  // numbering because the items were added in that order.
  return {fftSize_->currentText().toInt(), window_->currentIndex()};
}

bool TFrequencyForm::Analyze(Twavefile& document, TSelection selection) {
  // A call made during this form's own run returns false before document_ and selection_ are
  // touched.
  if (analysing_) return false;
  // These are stored before the run, so Update can repeat it even when this run does not happen.
  document_ = &document;
  selection_ = selection;
  bool ran = false;
  {
    analysing_ = true;
    // TDone clears analysing_ whenever the block is left, including by an exception, so the guard
    // cannot stay set.
    struct TDone {
      bool& flag;
      ~TDone() { flag = false; }
    } done{analysing_};
    const TFrequencyChoice choice = Value();
    // Returns once the run is over: the host's progress display is modal.
    ran = FrequencyAnalysis(document, selection, spectrum_, choice.fftSize, choice.windowType);
  }
  // The repaint is requested whether or not the run happened; the picture reads spectrum_
  // directly.
  picture_->update();
  return ran;
}

void TFrequencyForm::Forget() {
  document_ = nullptr;
}

void TFrequencyForm::Update() {
  // After Forget, or before the first Analyze, document_ is null and Update does nothing.
  if (document_ != nullptr) Analyze(*document_, selection_);
}

void ShowFrequencyAnalysis(TFrequencyForm& form, Twavefile& document, TSelection selection) {
  if (form.Analysing()) return;  // its own run's turn of the event loop: that run shows the result
  const bool ran = form.Analyze(document, selection);
  // When the form is already open (for example, the command runs again while it shows), the new
  // result appears in place. exec is not entered a second time, and the document stays remembered.
  if (form.isVisible()) return;
  // exec returns only when the dialog closes. Forget then runs whether or not the analysis
  // happened, so Update cannot reach a document that may be gone.
  if (ran) form.exec();
  form.Forget();
}

void AddAnalysisDialogs(TEffectDialogRegistry& registry) {
  // The analysis came with the choices of the window that started it: nothing to ask.
  registry.Add<TFrequencyAnalyzer>(
      [](TEffectDialogs&, TEffect&, bool, const TEffectPreview&) { return true; });
}

}  // namespace sonvale
