// TBarsForm, the noise gate, limiter, compressor and declicker dialogs, and their handlers.
#include "ui/dialogs/effects/barsform.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "effects/dynamicseffects.h"
#include "effects/repaireffects.h"
#include "ui/dialogs/effects/effectdialogs.h"
#include "ui/dialogs/effects/plotframe.h"
#include "ui/dialogs/effects/smoothdialog.h"

namespace sonvale {

// Each range becomes one row whose tag is its index, so tags run from 0 to Count() - 1. ranges_ is
// kept so that Reset can find each bar's reset position later.
TBarsForm::TBarsForm(QWidget* parent, const QString& caption, std::vector<TBarRange> bars)
    : TEffectForm(parent), ranges_(std::move(bars)) {
  setWindowTitle(caption);
  AddResetAndBypass();
  ResetButton()->setObjectName(QStringLiteral("resetButton"));
  BypassBox()->setObjectName(QStringLiteral("bypassBox"));
  auto* grid = new QGridLayout(EffectGroup());
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const TBarRange& range = ranges_[i];
    const int tag = static_cast<int>(i);
    rows_.push_back(AddParamRow(*grid, EffectGroup(), tag, tr(range.caption), range.min, range.max,
                                range.initial, {1, range.unit}));
    // The object names count from 1, so tag 0 gets b1Bar and Edit1.
    rows_.back().bar->setObjectName(QStringLiteral("b%1Bar").arg(tag + 1));
    rows_.back().edit->setObjectName(QStringLiteral("Edit%1").arg(tag + 1));
    // Every move of a bar, whether made by the user, Load or Reset, passes the row's tag to
    // ParamChanged, which is inherited from TEffectForm.
    connect(rows_.back().bar, &QSlider::valueChanged, this, [this, tag] { ParamChanged(tag); });
  }
  connect(ResetButton(), &QPushButton::clicked, this, &TBarsForm::Reset);
  // The dialog takes its layout's size hint as a fixed size, so the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TBarsForm::Reset() {
  // Only bars that actually move emit valueChanged. A bar already at its reset position sends
  // nothing to the effect.
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i].bar->setValue(ranges_[i].reset);
}

void TBarsForm::Load(const std::vector<int>& positions) {
  // Extra positions are ignored, and rows beyond the given list keep their current positions.
  // QSlider::setValue clamps each value to its bar's range.
  const size_t count = std::min(positions.size(), rows_.size());
  for (size_t i = 0; i < count; ++i) rows_[i].bar->setValue(positions[i]);
}

std::vector<int> TBarsForm::Value() const {
  std::vector<int> positions;
  // One entry per row, in row order, which is the same order Load takes.
  for (const TParamRow& row : rows_) positions.push_back(row.bar->value());
  return positions;
}

int TBarsForm::Position(int tag) const {
  return Bar(tag)->value();
}

std::vector<int> TBarsForm::Tags() const {
  std::vector<int> tags;
  // For example, with Count() equal to 4 this gives 0, 1, 2, 3.
  for (int tag = 0; tag < Count(); ++tag) tags.push_back(tag);
  return tags;
}

namespace {

// These are short names for the units used in the range tables below.
constexpr TParamUnit kMs = TParamUnit::Milliseconds;
constexpr TParamUnit kDb = TParamUnit::Decibel;
constexpr TParamUnit kRatio = TParamUnit::Ratio;

}  // namespace

Tngsettings::Tngsettings(QWidget* parent)
    : TBarsForm(parent, tr("Noise Gate"),
                {{QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Attack (ms)"), 1, 5000, 500, 500, kMs},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Release (ms)"), 1, 5000, 1000, 1000, kMs},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Threshold (dB)"), -600, 0, -450, -450, kDb},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Makeup (dB)"), -300, 300, 0, 0, kDb}}) {}

Tlimitersettings::Tlimitersettings(QWidget* parent)
    : TBarsForm(parent, tr("Limiter"),
                {{QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Release (ms)"), 10, 1000, 250, 250, kMs},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Ceiling (dB)"), -300, 0, 0, 0, kDb},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Threshold (dB)"), -300, 0, 0, 0, kDb}}) {}

// Reset puts the makeup at +20 dB although the dialog starts at 0.
Tcompsettings::Tcompsettings(QWidget* parent)
    : TBarsForm(parent, tr("Dynamic Compressor"),
                {{QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Threshold (dB)"), -500, 100, 0, 0, kDb},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Knee (dB)"), 0, 300, 0, 0, kDb},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Attack (ms)"), 1, 1000, 300, 300, kMs},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Release (ms)"), 10, 8000, 1500, 1500, kMs},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Ratio"), 10, 160, 30, 30, kRatio},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Makeup (dB)"), -100, 200, 0, 200, kDb}}),
      LookAhead(new QCheckBox(tr("Look-Ahead Processing"), EffectGroup())),
      image_(new TPlotImage(this)) {
  LookAhead->setObjectName(QStringLiteral("LookAhead"));
  LookAhead->hide();
  // QCheckBox::clicked is emitted only on user interaction. Load's setChecked therefore does not
  // raise lookAheadClicked.
  connect(LookAhead, &QCheckBox::clicked, this, &Tcompsettings::lookAheadClicked);
  image_->setObjectName(QStringLiteral("CurveImage"));
  // 300 pixels of plot: the frame's grid lines then fall on every 10 dB of input.
  image_->setFixedSize(TPlotFrame::kLabelWidth + 300, 220);
  AddTop(image_);
  layout()->setAlignment(image_, Qt::AlignHCenter);
  // The image draws through viz_, so each repaint shows the most recent Compute().
  image_->onDraw = [this](QPainter& painter, const QRect& rect) { viz_.Draw(painter, rect); };
  // The tags are threshold, knee, ratio and makeup. Attack and release (tags 2 and 3) do not
  // change the settled curve, so they do not trigger a redraw.
  for (const int tag : {0, 1, 4, 5}) connect(Bar(tag), &QSlider::valueChanged, this, &Tcompsettings::Redraw);
  // This computes the curve once before the first paint; otherwise viz_ would draw only the empty
  // frame.
  Redraw();
}

void Tcompsettings::Redraw() {
  // Threshold, knee, ratio and makeup in the units the compressor takes: position ÷ 10.
  viz_.Compute(Position(0) / 10.0f, Position(1) / 10.0f, Position(4) / 10.0f, Position(5) / 10.0f);
  image_->update();
}

void Tcompsettings::Load(const TCompressorValue& value) {
  // The bar changes made here fire Redraw through the connections made in the constructor.
  TBarsForm::Load(value.positions);
  LookAhead->setChecked(value.lookAhead);
}

TCompressorValue Tcompsettings::Value() const {
  return {TBarsForm::Value(), LookAhead->isChecked()};
}

// No unit is given for these rows, so each one takes TParamUnit::None.
Tdcsettings::Tdcsettings(QWidget* parent)
    : TBarsForm(parent, tr("Declicker"),
                {{QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Threshold"), 10, 120, 30, 30},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Fusion"), 10, 300, 200, 200},
                 {QT_TRANSLATE_NOOP("sonvale::TBarsForm", "Burst samples"), 100, 2000, 1000, 1000}}) {}

namespace {

// The run of a bars dialog over an effect with `positions`, ParamChanged(tag) and Bypass. `resetState`, where
// given, clears the effect before each preview and after the dialog: the gate, the limiter and the declicker
// start each preview, and the processing pass, without the envelope of what played before.
template <class Effect>
bool RunBars(TBarsForm& dialog, Effect& effect, const TEffectPreview& preview,
             std::function<void()> resetState = {}) {
  TPreviewHooks hooks;
  hooks.tags = dialog.Tags();
  // Each send copies the bar's current position into the effect's matching slot before
  // ParamChanged is called, so the effect reads the new value.
  hooks.send = [&effect, &dialog](int tag) {
    effect.positions[static_cast<size_t>(tag)] = dialog.Position(tag);
    effect.ParamChanged(tag);
  };
  // The bypass hook points at the effect's own Bypass member, not at a copy of it.
  hooks.bypass = &effect.Bypass;
  hooks.resetState = std::move(resetState);
  return RunPreviewDialog(dialog, effect, preview, hooks);
}

}  // namespace

void AddDynamicsDialogs(TEffectDialogRegistry& registry) {
  registry.Add<TNGFilter>([](TEffectDialogs& dialogs, TEffect& effect, bool, const TEffectPreview& preview) {
    auto& gate = AsKind<TNGFilter>(effect);
    return RunBars(dialogs.Dialog<Tngsettings>(), gate, preview, [&gate] { gate.Reset(); });
  });
  registry.Add<TLimiter>([](TEffectDialogs& dialogs, TEffect& effect, bool, const TEffectPreview& preview) {
    auto& limiter = AsKind<TLimiter>(effect);
    return RunBars(dialogs.Dialog<Tlimitersettings>(), limiter, preview, [&limiter] { limiter.Reset(); });
  });
  registry.Add<TLACompressor>([](TEffectDialogs& dialogs, TEffect& effect, bool,
                                 const TEffectPreview& preview) {
    auto& compressor = AsKind<TLACompressor>(effect);
    auto& dialog = dialogs.Dialog<Tcompsettings>();
    // This copies the check box state into the compressor and tells it the value changed. It runs
    // once before the dialog so the compressor matches the box from the start.
    auto lookAhead = [&compressor, &dialog] {
      compressor.LookAhead = dialog.Value().lookAhead;
      compressor.LookAheadChanged();
    };
    lookAhead();
    const QMetaObject::Connection click =
        QObject::connect(&dialog, &Tcompsettings::lookAheadClicked, lookAhead);
    // The destructor removes the connection whenever the lambda returns. Without it, every later
    // run would add another handler tied to an earlier run's compressor and dialog references.
    struct TDisconnect {
      QMetaObject::Connection connection;
      ~TDisconnect() { QObject::disconnect(connection); }
    } disconnect{click};
    // No reset hook is passed, so the compressor's state carries over between previews and into
    // processing.
    return RunBars(dialog, compressor, preview);  // the compressor keeps its state
  });
}

void AddRepairDialogs(TEffectDialogRegistry& registry) {
  registry.Add<TDeclickerFilter>([](TEffectDialogs& dialogs, TEffect& effect, bool,
                                    const TEffectPreview& preview) {
    auto& declicker = AsKind<TDeclickerFilter>(effect);
    return RunBars(dialogs.Dialog<Tdcsettings>(), declicker, preview, [&declicker] { declicker.Reset(); });
  });
  registry.Add<TSmooth>([](TEffectDialogs& dialogs, TEffect& effect, bool, const TEffectPreview&) {
    auto& dialog = dialogs.Dialog<Tsmoothsettings>();
    // Smooth has no preview: length is written only when the dialog is accepted, and the effect is
    // left as it was otherwise.
    if (dialog.exec() != QDialog::Accepted) return false;
    AsKind<TSmooth>(effect).length = dialog.Value();
    return true;
  });
}

}  // namespace sonvale
