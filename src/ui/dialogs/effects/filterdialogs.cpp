// The "Biquad Filter" and graphic equalizer dialogs and their handlers.
#include "ui/dialogs/effects/filterdialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "ui/dialogs/effects/effectdialogs.h"
#include "effects/filtereffects.h"
#include "ui/dialogs/effects/plotframe.h"

namespace sonvale {

Tfiltersettings::Tfiltersettings(QWidget* parent)
    : TEffectForm(parent), image_(new TPlotImage(this)), typeBox_(new QComboBox(EffectGroup())) {
  setWindowTitle(tr("Biquad Filter"));
  image_->setObjectName(QStringLiteral("BiquadImage"));
  image_->setFixedHeight(217);
  image_->setMinimumWidth(460);
  AddTop(image_);
  auto* grid = new QGridLayout(EffectGroup());
  auto* typeLabel = new QLabel(tr("Filter type"), EffectGroup());
  typeBox_->setObjectName(QStringLiteral("typeBox"));
  typeBox_->addItems({tr("Low Pass"), tr("High Pass"), tr("Band Pass"), tr("Band Stop"), tr("Peak"),
                      tr("Low Shelf"), tr("High Shelf")});
  typeLabel->setBuddy(typeBox_);
  grid->addWidget(typeLabel, 0, 0);
  grid->addWidget(typeBox_, 0, 1, 1, 2);
  // The frequency bar runs 20..48000 Hz from 3000; SetSampleRate lowers the top to fit the
  // document.
  fc_ = AddParamRow(*grid, EffectGroup(), 1, tr("Frequency (Hz)"), 20, 48000, 3000, {0, TParamUnit::Hz});
  // Q is held in tenths: positions 1..100 are Q 0.1..10.0, and the start position 7 is Q 0.7,
  // shown with one decimal.
  q_ = AddParamRow(*grid, EffectGroup(), 2, tr("Q"), 1, 100, 7, {1, TParamUnit::None});
  gain_ = AddParamRow(*grid, EffectGroup(), 3, tr("Gain (dB)"), -30, 30, 3, {0, TParamUnit::Decibel});
  fc_.bar->setObjectName(QStringLiteral("fcBar"));
  fc_.edit->setObjectName(QStringLiteral("fcEdit"));
  q_.bar->setObjectName(QStringLiteral("qBar"));
  q_.edit->setObjectName(QStringLiteral("qEdit"));
  gain_.bar->setObjectName(QStringLiteral("gainBar"));
  gain_.edit->setObjectName(QStringLiteral("gainEdit"));
  // A new width needs the response computed again for the new number of columns.
  image_->onResize = [this](int) { Compute(); };
  image_->onDraw = [this](QPainter& painter, const QRect& rect) { viz_.Draw(painter, rect); };
  // All four controls go through Changed, so the enabled rows, the drawing and the effect stay in
  // step.
  for (QSlider* bar : {fc_.bar, q_.bar, gain_.bar})
    connect(bar, &QSlider::valueChanged, this, [this] { Changed(); });
  connect(typeBox_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  // This first call sets the enabled rows and the drawing. onParamChanged is still empty here, so
  // no effect is touched.
  Changed();
}

void Tfiltersettings::SetSampleRate(int rate) {
  viz_.SetSampleRate(rate);
  // At 44100 Hz the bar ends at 22049, just under half the rate. QSlider pulls a current value
  // above the new top down to it, and Changed then redraws for the new rate.
  fc_.bar->setMaximum(rate / 2 - 1);
  Changed();
}

void Tfiltersettings::Load(const TFilterValue& value) {
  // The type is clamped here; the bars clamp the other three numbers to their own ranges in
  // setValue.
  typeBox_->setCurrentIndex(std::clamp(value.type, 0, typeBox_->count() - 1));
  fc_.bar->setValue(value.frequency);
  q_.bar->setValue(value.qPosition);
  gain_.bar->setValue(value.gain);
}

TFilterValue Tfiltersettings::Value() const {
  return {typeBox_->currentIndex(), fc_.bar->value(), q_.bar->value(), gain_.bar->value()};
}

void Tfiltersettings::Compute() {
  // The Q bar's tenths become the real Q: position 7 gives 0.7.
  viz_.Compute(typeBox_->currentIndex(), gain_.bar->value(), q_.bar->value() / 10.0, fc_.bar->value());
}

void Tfiltersettings::Changed() {
  const int type = typeBox_->currentIndex();
  // Pass and stop types use Q only, the peak both, the shelves the gain only.
  q_.SetEnabled(type <= kPeak);
  gain_.SetEnabled(type >= kPeak);
  // The whole biquad uses the single tag 0; the handler's send reads all four values together.
  ParamChanged(0);
  Compute();
  image_->update();
}

namespace {

// Band k's label is entry k − 1; the bar's tooltip and the label under it both use it.
const char* const kBandLabels[Teqsettings::kBands] = {
    "20",   "25",   "32",   "40",   "50",   "63",  "80",   "100",  "125",  "160",  "200",
    "250",  "315",  "400",  "500",  "630",  "800", "1.0K", "1.2K", "1.6K", "2.0K", "2.5K",
    "3.1K", "4.0K", "5.0K", "6.3K", "8.0K", "10K", "12K",  "16K",  "20K"};

}  // namespace

Teqsettings::Teqsettings(QWidget* parent) : TEffectForm(parent) {
  setWindowTitle(tr("1/3 Octave Graphic Equalizer"));
  AddResetAndBypass();
  ResetButton()->setObjectName(QStringLiteral("resetButton"));
  BypassBox()->setObjectName(QStringLiteral("bypassBox"));
  auto* grid = new QGridLayout(EffectGroup());
  grid->setHorizontalSpacing(2);
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  // Every level label goes in cell (0, 0); only the vertical alignment differs, so +12, 0dB and
  // −12 sit at the top, middle and bottom of the bars' height.
  auto level = [&](const char* text, Qt::Alignment align) {
    auto* label = new QLabel(tr(text), EffectGroup());
    label->setFont(small);
    grid->addWidget(label, 0, 0, align | Qt::AlignRight);
  };
  level("+12", Qt::AlignTop);
  // QT_TR_NOOP only marks the text for extraction; tr() inside the lambda translates it.
  level(QT_TR_NOOP("0dB"), Qt::AlignVCenter);
  level("-12", Qt::AlignBottom);
  auto* unit = new QLabel(tr("dB"), EffectGroup());
  unit->setFont(small);
  grid->addWidget(unit, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
  // Wide enough for "-12.0" in the small font, and no wider: 31 of them stand in one row.
  const int boxWidth = QFontMetrics(small).horizontalAdvance(QStringLiteral("-12.0")) + 8;
  for (int band = 1; band <= kBands; ++band) {
    auto* bar = new QSlider(Qt::Vertical, EffectGroup());
    bar->setObjectName(QStringLiteral("b%1Bar").arg(band));
    // Positions are tenths of a dB: −120..120 is 12.0 dB either way.
    bar->setRange(-120, 120);
    bar->setValue(0);
    // The lowest position at the top: up raises the band.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    bar->setMinimumHeight(160);
    // A mark at 0 dB and at both ends; no filled part, which would read as a boost from +12 dB down.
    bar->setTickPosition(QSlider::TicksBothSides);
    // With an interval of 120 over −120..120, the marks fall at −120, 0 and 120.
    bar->setTickInterval(120);
    bar->setToolTip(tr("%1 Hz").arg(QString::fromUtf8(kBandLabels[band - 1])));
    bars_[static_cast<size_t>(band - 1)] = bar;
    auto* label = new QLabel(QString::fromUtf8(kBandLabels[band - 1]), EffectGroup());
    label->setFont(small);
    label->setAlignment(Qt::AlignHCenter);
    label->setMinimumWidth(QFontMetrics(small).horizontalAdvance(QStringLiteral("1.0K")) + 2);
    // The band's gain as a number: up on the bar (a lower position) is a higher gain.
    auto* edit = new TParamSpinBox(*bar, 1, TParamUnit::None, TParamScale::Negated(1), 0.1, EffectGroup());
    edit->setObjectName(QStringLiteral("b%1Edit").arg(band));
    edit->setFont(small);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(boxWidth);
    edit->setToolTip(bar->toolTip());
    edits_[static_cast<size_t>(band - 1)] = edit;
    grid->addWidget(bar, 0, band, Qt::AlignHCenter);
    grid->addWidget(label, 1, band);
    grid->addWidget(edit, 2, band, Qt::AlignHCenter);
    // The band number, 1..31, is the tag; the handler maps it to array index band − 1.
    connect(bar, &QSlider::valueChanged, this, [this, band] { ParamChanged(band); });
  }
  EffectGroup()->setStyleSheet(
      QStringLiteral("QSlider::groove:vertical { width: 4px; border-radius: 2px; background: palette(mid); }"
                     "QSlider::handle:vertical { height: 10px; margin: 0 -6px; border-radius: 3px;"
                     " border: 1px solid palette(dark); background: palette(button); }"));
  connect(ResetButton(), &QPushButton::clicked, this, &Teqsettings::Reset);
  // SetFixedSize fixes the dialog at its layout's size hint, so it cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Teqsettings::Load(const TValue& positions) {
  // The bars clamp positions outside −120..120.
  for (size_t i = 0; i < bars_.size(); ++i) bars_[i]->setValue(positions[i]);
}

Teqsettings::TValue Teqsettings::Value() const {
  TValue positions{};
  for (size_t i = 0; i < bars_.size(); ++i) positions[i] = bars_[i]->value();
  return positions;
}

void Teqsettings::Reset() {
  // Each bar whose value actually changes emits valueChanged, so during a run every band that
  // moves is sent to the effect on its own.
  for (QSlider* bar : bars_) bar->setValue(0);
}

void AddFilterDialogs(TEffectDialogRegistry& registry) {
  registry.Add<TRBJFilter>([](TEffectDialogs& dialogs, TEffect& effect, bool, const TEffectPreview& preview) {
    auto& filter = AsKind<TRBJFilter>(effect);
    auto& dialog = dialogs.Dialog<Tfiltersettings>();
    // The rate is set on every run, because each run may be for a document with a different rate.
    dialog.SetSampleRate(filter.Context.sampleRate);
    TPreviewHooks hooks;
    hooks.tags = {0};
    // The send captures the dialog and the filter by reference; RunPreviewDialog removes it from
    // the form before it returns.
    hooks.send = [&filter, &dialog](int) {
      const TFilterValue value = dialog.Value();
      filter.type = value.type;
      filter.frequency = value.frequency;
      filter.qPosition = value.qPosition;
      filter.gain = value.gain;
      filter.ParamChanged();
    };
    return RunPreviewDialog(dialog, effect, preview, hooks);
  });
  registry.Add<TGEQFilter>([](TEffectDialogs& dialogs, TEffect& effect, bool, const TEffectPreview& preview) {
    auto& eq = AsKind<TGEQFilter>(effect);
    auto& dialog = dialogs.Dialog<Teqsettings>();
    TPreviewHooks hooks;
    // Tags 1..31, each sent once before the dialog shows, so the equalizer starts from every bar's
    // current position.
    for (int band = 1; band <= Teqsettings::kBands; ++band) hooks.tags.push_back(band);
    hooks.send = [&eq, &dialog](int band) {
      const auto index = static_cast<size_t>(band - 1);
      // Only the one band is copied. Position −60, for example, is a gain of +6.0 dB.
      eq.positions[index] = dialog.Value()[index];
      eq.ParamChanged(band);
    };
    // The bypass box writes its state straight into the effect's flag while the dialog is open.
    hooks.bypass = &eq.Bypass;
    return RunPreviewDialog(dialog, effect, preview, hooks);
  });
}

}  // namespace sonvale
