// TMDIChild: the document window — document, view, channel boxes, scroll bar, status panels, close question.
#include "ui/document/mdichild.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <bit>
#include <cmath>
#include <cstdio>

#include "audio/player.h"
#include "engine/channelmask.h"
#include "engine/textformat.h"
#include "engine/utime.h"
#include "engine/wavfile.h"
#include "ui/common/documentsignals.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/productname.h"
#include "ui/icons/commandicons.h"
#include "ui/waveform/markerbar.h"
#include "ui/waveform/scrollbar64.h"
#include "ui/waveform/vumeter.h"
#include "ui/waveform/waveview.h"

namespace sonvale {

namespace {

constexpr int kPanelWidth = 29;
constexpr int kBoxSize = 17;
constexpr int kBoxLeft = 6;
constexpr int kStatusHeight = 19;
constexpr int kPanelWidths[5] = {150, 190, 160, 150, 50};

QString FilePart(const QString& name) {
  return QFileInfo(name).fileName();
}

int Scaled(const QWidget& widget, int value) {
  return value * widget.logicalDpiX() / 96;
}

}  // namespace

TMDIChild::TMDIChild(TDocumentHost& host, const TEncManager& encoders,
                     const TDocumentWindowSettings& settings, QWidget* parent)
    : QMdiSubWindow(parent),
      document_(std::make_unique<Twavefile>(host, encoders)),
      timeScale_(settings.timeScale) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(ProgramIcon());
  // The window menu's own keys (Ctrl+W closes, Ctrl+F4 too) would clash with the main window's commands,
  // which own every key of the editor.
  if (systemMenu() != nullptr)
    for (QAction* action : systemMenu()->actions()) action->setShortcuts({});
  document_->SetUndoLimit(settings.undoLevels);
  // Every document the editor shows can come back after a crash.
  document_->EnableJournal();
  signals_ = std::make_unique<TDocumentSignals>(*document_);
  connect(signals_.get(), &TDocumentSignals::ready, this, [this](bool ready) { OnReady(ready); });
  connect(signals_.get(), &TDocumentSignals::action, this,
          [this](bool canUndo, bool canRedo) { OnAction(canUndo, canRedo); });
  connect(signals_.get(), &TDocumentSignals::loaded, this, [this](bool ok) { OnLoaded(ok); });

  auto* client = new QWidget(this);
  auto* rows = new QVBoxLayout(client);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  // The marker bar runs above the waveform, column for column with it: it starts right of the channel
  // strip, as the lanes do.
  auto* markerRow = new QHBoxLayout();
  markerRow->setSpacing(0);
  rows->addLayout(markerRow);
  auto* top = new QHBoxLayout();
  top->setSpacing(0);
  rows->addLayout(top, 1);

  // The channel boxes sit on a white strip with a divider line on its right edge, each at its lane's centre.
  auto* strip = new QFrame(client);
  strip->setObjectName("Panel1");
  strip->setFixedWidth(Scaled(*this, kPanelWidth));
  strip->setStyleSheet("QFrame#Panel1 { background: white; border: none; border-right: 1px solid #a0a0a0; }");
  channelPanel_ = strip;
  for (int i = 0; i < kMaxChannelBoxes; ++i) {
    auto* box = new QCheckBox(strip);
    box->setObjectName(QString("CheckBox%1").arg(i + 1));
    box->setToolTip(tr("Select/Deselect Channel"));
    box->setFocusPolicy(Qt::NoFocus);  // the keys belong to the view (Space plays)
    box->setGeometry(Scaled(*this, kBoxLeft), 0, Scaled(*this, kBoxSize), Scaled(*this, kBoxSize));
    box->hide();
    connect(box, &QCheckBox::clicked, this, [this, i] { ChannelBoxClicked(i); });
    boxes_[static_cast<size_t>(i)] = box;
  }
  top->addWidget(strip);

  view_ = new TWaveView(client);
  view_->setObjectName("WaveView");
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->SetColors(settings.colors);
  view_->SetTimeRuler(timeScale_);
  top->addWidget(view_, 1);

  auto* corner = new QFrame(client);
  corner->setObjectName("MarkerCorner");
  corner->setFixedWidth(strip->width());
  corner->setStyleSheet("QFrame#MarkerCorner { background: white; border: none; border-right: 1px solid #a0a0a0; }");
  markerRow->addWidget(corner);
  markers_ = new TMarkerBar(*view_, client);
  markerRow->addWidget(markers_, 1);
  corner->setFixedHeight(markers_->height());

  scroll_ = new TScrollBar64(client);
  scroll_->setObjectName("Scroll");
  scroll_->setOrientation(Qt::Horizontal);
  scroll_->SetPageSize(0);
  scroll_->SetMin(0);
  scroll_->SetMax(100);
  scroll_->SetPosition(0);
  rows->addWidget(scroll_);

  status_ = new QStatusBar(client);
  status_->setObjectName("StatusBar");
  status_->setSizeGripEnabled(false);
  status_->setFixedHeight(Scaled(*this, kStatusHeight) + 4);
  // Panels of fixed widths side by side, as a status bar of panels has them; a narrow window cuts off the
  // right ones instead of squeezing the texts over each other.
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(status_);
    label->setObjectName(QString("Panel%1").arg(i));
    label->setContentsMargins(2, 0, 6, 0);
    panels_[static_cast<size_t>(i)] = label;
  }
  status_->installEventFilter(this);
  rows->addWidget(status_);
  setWidget(client);

  view_->SetScrollBar(scroll_);
  view_->SetDocument(document_.get());
  document_->SetView(view_);
  connect(view_, &TWaveView::cursorMoved, this, [this](qint64 position, qint64 positionMs) {
    ShowCursor(position, positionMs);
    emit cursorChanged(QString::fromStdString(MsToTimeText(positionMs)));
  });
  connect(view_, &TWaveView::selectionChanged, this, [this](bool selected, qint64 start, qint64 stop) {
    ReportSelection(selected, start, stop);
    emit stateChanged();
  });
  connect(view_, &TWaveView::playStatusChanged, this, [this](bool started) {
    document_->PlaybackFinished = !started;
    PlayProcess(started);
  });
  connect(view_, &TWaveView::channelMaskChanged, this,
          [this](quint16 mask) { document_->FChannelMask = mask; });
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) { ShowContextMenu(where); });

  vizTimer_.setInterval(10);
  connect(&vizTimer_, &QTimer::timeout, this, [this] { VizTimerTimer(); });
  resize(Scaled(*this, 700), Scaled(*this, 430));
  setMinimumSize(Scaled(*this, 360), Scaled(*this, 180));
}

TMDIChild::~TMDIChild() {
  vizTimer_.stop();
  // The view and the player read the document: they go first, the view (which takes the player's reports)
  // before the player.
  document_->SetView(nullptr);
  delete markers_;  // reads the view
  markers_ = nullptr;
  delete view_;
  view_ = nullptr;
  player_.reset();
  signals_.reset();
  document_.reset();
}

void TMDIChild::Load(const QString& fileName) {
  Start(fileName, [fileName](Twavefile& doc) { doc.LoadFile(fileName.toStdString()); });
}

void TMDIChild::Start(const QString& name, const std::function<void(Twavefile&)>& start) {
  UpdateCaption(name);
  start(*document_);
}

bool TMDIChild::TwoChannelsSelected() const {
  const auto mask = static_cast<uint16_t>(document_->FChannelMask & ((1u << document_->Channels) - 1));
  return std::popcount(mask) == 2;
}

void TMDIChild::ShowContextMenu(const QPoint& where) {
  QMenu menu(this);
  for (QAction* action : contextActions_) {
    if (action == nullptr)
      menu.addSeparator();
    else
      menu.addAction(action);
  }
  if (!menu.isEmpty()) menu.exec(view_->mapToGlobal(where));
}

void TMDIChild::SetPlayer(std::unique_ptr<TPlayer> player) {
  view_->SetPlayer(player.get());
  player_ = std::move(player);
}

void TMDIChild::SelectOutputDevice(int device) {
  if (player_) player_->Reopen(device);
}

void TMDIChild::SetUndoLevels(int levels) {
  document_->SetUndoLimit(levels);
}

void TMDIChild::SetColors(const TViewColors& colors) {
  view_->SetColors(colors);
  view_->ResetDrawCache();
  view_->Repaint();
}

void TMDIChild::SetTimeScale(bool time) {
  timeScale_ = time;
  ShowCursor(view_->CursorPos(), view_->CursorMs());
  view_->SetTimeRuler(time);
  view_->ResetDrawCache();
  view_->Repaint();
}

void TMDIChild::ShowCursor(int64_t position, int64_t positionMs) {
  const std::string where = timeScale_ ? MsToTimeText(positionMs) : CountText(position);
  Panel(1).setText(tr("Cursor Position: %1").arg(QString::fromStdString(where)));
  LayoutPanels();
}

void TMDIChild::SetVolume(int position) {
  if (player_) player_->SetVolume(VolumeFromBar(position));
}

void TMDIChild::UpdateCaption(const QString& name) {
  captionName_ = FilePart(name);
  RefreshCaption();
}

void TMDIChild::RefreshCaption() {
  // The mark is part of the text rather than Qt's "[*]" placeholder, so that every place that shows the
  // caption (the Window menu too) shows it the same way.
  const QString file = document_->Modified && !captionName_.isEmpty() ? "*" + captionName_ : captionName_;
  setWindowTitle(file);
  emit titleChanged(file.isEmpty() ? QString(kProductName) : file + " - " + kProductName);
}

void TMDIChild::OnLoaded(bool ok) {
  if (!ok) {
    // The load's own report has been shown; the window has nothing to show. Closing waits until the
    // operation has fully ended.
    QTimer::singleShot(0, this, [this] { CloseWithoutAsking(); });
    return;
  }
  view_->AttachDocument(*document_);
  view_->setFocus();
  const QString name = QString::fromStdString(document_->FileName);
  if (!QFileInfo(name).suffix().isEmpty()) emit fileLoaded(name);
  emit stateChanged();
}

void TMDIChild::OnReady(bool ready) {
  if (!ready || !document_->Ready) return;
  Twavefile& doc = *document_;
  ArrangeChannels();
  // The bar takes the new length first, then moves to the view's start the way a user's scroll would, so
  // that a range the edit left past the end is brought back inside it.
  scroll_->ShowView(doc.Length, scroll_->Position(), view_->VisibleLength());
  scroll_->SetPosition(view_->ViewStart());
  view_->ResetDrawCache();
  view_->Repaint();
  markers_->FollowDocument();
  FollowSelection();
  ShowPanels();
  RefreshCaption();
  emit stateChanged();
}

void TMDIChild::ShowDocumentFigures() {
  if (!document_->Ready) return;
  scroll_->ShowView(document_->Length, view_->ViewStart(), view_->VisibleLength());
  ShowPanels();
}

void TMDIChild::ShowPanels() {
  const Twavefile& doc = *document_;
  Panel(0).setText(tr(" Format: %1 Hz, %2 Ch.").arg(doc.SampleRate).arg(doc.Channels));
  // An empty document has no level at all (its peak of silence would read as -90 dB).
  char peak[32];
  std::snprintf(peak, sizeof peak, "%.3g", doc.PeakDb);
  Panel(2).setText(doc.Length > 0 ? tr("Max. Amplitude: %1 dB").arg(peak) : tr("Max. Amplitude: none"));
  Panel(3).setText(
      tr("Duration: %1").arg(QString::fromStdString(MsToTimeText(RoundEven(doc.Duration * 1000.0)))));
  Panel(4).setText(tr("Data Size: %1").arg(QString::fromStdString(FileSizeText(doc.DataSize))));
  LayoutPanels();
}

void TMDIChild::ReportSelection(bool selected, int64_t start, int64_t stop) {
  reported_ = {selected, selected ? start : 0, selected ? stop : 0};
  emit selectionChanged(selected, start, stop);
}

void TMDIChild::FollowSelection() {
  // An edit, undo or redo sets the selection without the view's event (a paste selects what it pasted, a
  // delete drops the selection): what shows the selection hears of it here, and it is brought into view.
  const bool selected = view_->HasSelection();
  const TReportedSelection now{selected, selected ? view_->SelStart() : 0, selected ? view_->SelEnd() : 0};
  if (now == reported_) return;
  view_->RevealSelection();
  ReportSelection(now.selected, now.start, now.stop);
}

void TMDIChild::OnAction(bool canUndo, bool canRedo) {
  canUndo_ = canUndo;
  canRedo_ = canRedo;
  // A marker change makes a version without an operation's ready report.
  if (document_->Ready) markers_->FollowDocument();
  RefreshCaption();
  emit stateChanged();
}

void TMDIChild::PlayProcess(bool started) {
  if (!document_->Ready) return;
  if (started) {
    vizTimer_.start();
  } else {
    vizTimer_.stop();
    if (meter_ != nullptr) meter_->Rest();
  }
  emit playingChanged(started);
  emit stateChanged();
}

void TMDIChild::VizTimerTimer() {
  if (meter_ == nullptr) return;
  int values[2] = {0, 0};
  const int channels = static_cast<int>(std::min<size_t>(2, document_->Channels));
  if (player_) {
    player_->GetLevels(values);
    for (int c = 0; c < channels; ++c)
      if (player_->TakeClipped(c)) meter_->MarkClipped(c);
  }
  const int16_t levels[2] = {static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1])};
  meter_->Update(std::span<const int16_t>(levels, channels));
}

void TMDIChild::ArrangeChannels() {
  const int channels = document_->Channels;
  for (int i = 0; i < kMaxChannelBoxes; ++i) {
    QCheckBox& box = ChannelBox(i);
    if (i >= channels) {
      box.hide();
      continue;
    }
    const QSignalBlocker quiet(box);
    box.setChecked((document_->FChannelMask >> i) & 1);
    box.move(box.x(), view_->LaneCenter(i) - box.height() / 2);
    box.show();
  }
}

void TMDIChild::ChannelBoxClicked(int channel) {
  QCheckBox& box = ChannelBox(channel);
  const uint16_t mask = document_->FChannelMask;
  const int selected = std::popcount(static_cast<uint16_t>(mask & ((1u << document_->Channels) - 1)));
  // The last selected channel cannot be deselected.
  if (selected == 1 && !box.isChecked() && ((mask >> channel) & 1)) {
    const QSignalBlocker quiet(box);
    box.setChecked(true);
  }
  const uint16_t bit = static_cast<uint16_t>(1u << channel);
  view_->SetChannelMask(box.isChecked() ? (mask | bit) : (mask & ~bit));
  view_->setFocus();
  emit stateChanged();
}

TSaveAnswer TMDIChild::AskSaveBox(const QString& text, bool offerNoToAll) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  if (offerNoToAll) buttons |= QMessageBox::NoToAll;
  switch (ExecPlainMessageBox(QMessageBox::Question, kProductName, text, buttons, this)) {  // names the file
    case QMessageBox::Yes:
      return TSaveAnswer::Yes;
    case QMessageBox::No:
      return TSaveAnswer::No;
    case QMessageBox::NoToAll:
      return TSaveAnswer::NoToAll;
    default:
      return TSaveAnswer::Cancel;
  }
}

bool TMDIChild::CloseQuery(bool closingApp, bool manyWindows, bool& noToAllAnswered) {
  if (document_->Busy) {
    if (showBusy)
      showBusy(tr(kOperationInProgressText));
    else
      ExecPlainMessageBox(QMessageBox::Information, kProductName, tr(kOperationInProgressText), QMessageBox::Ok,
                          this);
    return false;
  }
  if (!document_->Ready) return true;
  view_->StopPlay();
  if (!document_->Modified || noToAllAnswered) return true;
  const QString text = tr("Would you like to save changes to \"%1\"?")
                           .arg(FilePart(QString::fromStdString(document_->FileName)));
  const bool offerNoToAll = closingApp && manyWindows;
  const TSaveAnswer answer = askSave ? askSave(text, offerNoToAll) : AskSaveBox(text, offerNoToAll);
  switch (answer) {
    case TSaveAnswer::Yes:
      if (mdiArea() != nullptr) mdiArea()->setActiveSubWindow(this);
      if (saveCommand) saveCommand(*this);
      AwaitIdle();
      // A save that was cancelled or failed leaves the changes unsaved: the window stays, so nothing is lost.
      return !document_->Modified;
    case TSaveAnswer::No:
      return true;
    case TSaveAnswer::NoToAll:
      noToAllAnswered = true;
      return true;
    case TSaveAnswer::Cancel:
      break;
  }
  return false;
}

void TMDIChild::AwaitIdle() {
  if (!document_->Busy) return;
  QEventLoop loop;
  const auto done = connect(signals_.get(), &TDocumentSignals::ready, &loop, [this, &loop] {
    if (!document_->Busy) loop.quit();
  });
  loop.exec();
  disconnect(done);
}

void TMDIChild::closeEvent(QCloseEvent* event) {
  if (!closeAsked_) {
    bool noToAllAnswered = false;
    if (!CloseQuery(false, false, noToAllAnswered)) {
      event->ignore();
      return;
    }
  }
  closeAsked_ = true;
  vizTimer_.stop();
  const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  QMdiSubWindow::closeEvent(event);
  if (event->isAccepted()) emit closed(state);
}

void TMDIChild::CloseWithoutAsking() {
  closeAsked_ = true;
  close();
}

void TMDIChild::LayoutPanels() {
  // Each panel is as wide as designed, or as its text when the font needs more room.
  int x = 4;
  for (int i = 0; i < 5; ++i) {
    QLabel* panel = panels_[static_cast<size_t>(i)];
    int width = std::max(Scaled(*this, kPanelWidths[i]), panel->sizeHint().width());
    if (i == 4) width = std::max(width, status_->width() - x);
    panel->setGeometry(x, 0, width, status_->height());
    x += width;
  }
}

bool TMDIChild::eventFilter(QObject* watched, QEvent* event) {
  if (watched == status_ && event->type() == QEvent::Resize) LayoutPanels();
  return QMdiSubWindow::eventFilter(watched, event);
}

void TMDIChild::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  if (document_->Ready) ArrangeChannels();
}

void TMDIChild::wheelEvent(QWheelEvent* event) {
  // With Ctrl the wheel zooms, one step a notch; alone it scrolls through time, a tenth of the view a notch
  // (a tilt or a sideways wheel too), away from the reader for later audio as a page scrolls down.
  const QPoint delta = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    if (delta.y() < 0)
      view_->ZoomOut();
    else if (delta.y() > 0)
      view_->ZoomIn();
  } else {
    const int along = delta.y() != 0 ? -delta.y() : -delta.x();
    view_->ScrollByTenths(along / 120.0);
  }
  event->accept();
}

}  // namespace sonvale
