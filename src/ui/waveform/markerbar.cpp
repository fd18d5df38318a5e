// TMarkerBar: painting the flags and spans, and the mouse gestures and the name editor on them.
#include "ui/waveform/markerbar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <exception>

#include "engine/textformat.h"
#include "engine/utime.h"
#include "engine/wavfile.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/productname.h"
#include "ui/waveform/viewoverlays.h"
#include "ui/waveform/waveview.h"

namespace sonvale {

namespace {

// Rounds value × dpi / 96 to the nearest whole pixel, falling back to 96 dpi when the widget
// reports none; at 144 dpi, 7 becomes (7·144 + 48) / 96 = 11.
int Scaled(const QWidget& widget, int value) {
  const int dpi = widget.logicalDpiX() > 0 ? widget.logicalDpiX() : 96;
  return (value * dpi + 48) / 96;
}

// Dark text on a light bar, light text on a dark one, whatever the theme or the colour profile says.
QColor TextOn(const QColor& background) {
  // Lightness 128 is the split: a background at 128 or above gets near-black text, anything darker
  // gets near-white.
  return background.lightness() >= 128 ? QColor(20, 20, 20) : QColor(235, 235, 235);
}

// A change the document could not make (its undo version could not be written): said, and the bar goes on.
void ShowError(const std::exception& error, QWidget* parent) {
  ExecPlainMessageBox(QMessageBox::Critical, kProductName, QString::fromLocal8Bit(error.what()),
                      QMessageBox::Ok, parent);
}

// A linear search by value equality that returns the first match. Entries are kept by value
// because their places in the list shift when markers move.
std::optional<size_t> IndexOf(const TMarkerList& markers, const TMarker& marker) {
  for (size_t i = 0; i < markers.Size(); ++i)
    if (markers[i] == marker) return i;
  return std::nullopt;
}

}  // namespace

// The height is fixed from sizeHint. Each pictureChanged from the view (a scroll or zoom) lays the
// bar out again, so columns stay in step with the waveform.
TMarkerBar::TMarkerBar(TWaveView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName("MarkerBar");
  setMouseTracking(false);
  // paintEvent fills the whole rect first, so Qt need not erase the background before painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
  connect(&view_, &TWaveView::pictureChanged, this, [this] {
    LayOut();
    update();
  });
}

TMarkerBar::~TMarkerBar() = default;

Twavefile* TMarkerBar::Document() const {
  return view_.Document();
}

// A change is allowed only while a document exists, is loaded, and is not Busy.
bool TMarkerBar::Ready() const {
  const Twavefile* document = Document();
  return document != nullptr && document->Ready && !document->Busy;
}

// Without a loaded document this returns a shared static empty list, so callers can always test an
// index against Size().
const TMarkerList& TMarkerBar::Markers() const {
  static const TMarkerList kNone;
  const Twavefile* document = Document();
  return document != nullptr && document->Ready ? document->Markers() : kNone;
}

QSize TMarkerBar::sizeHint() const {
  // Each row is the font height plus 4 scaled pixels, and the +1 is the rule at the bottom. A font
  // 16 px high at 96 dpi gives rows of 20 and a bar 41 high.
  const int row = fontMetrics().height() + Scaled(*this, 4);
  return {Scaled(*this, 200), 2 * row + 1};
}

QSize TMarkerBar::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

int TMarkerBar::RowSplit() const {
  // Flags take the upper half; regions take the lower half, from this y down.
  return height() / 2;
}

// drawWidth and tolerance come from the view, so the layout and the hit test use the view's
// columns; the flag width and padding scale with dpi.
TMarkerBarMetrics TMarkerBar::Metrics() const {
  TMarkerBarMetrics metrics;
  metrics.drawWidth = view_.DrawWidth();
  metrics.flagWidth = Scaled(*this, 7);
  metrics.padding = Scaled(*this, 3);
  metrics.tolerance = view_.EdgeTolerance();
  return metrics;
}

// ---------------------------------------------------------------------------------------------------------
// following the document

void TMarkerBar::FollowDocument() {
  const TMarkerList& markers = Markers();
  // A drag is dropped when its index no longer holds the marker it started on, for example after
  // an undo.
  if (drag_ && !(drag_->hit.index < markers.Size() && markers[drag_->hit.index] == drag_->original))
    CancelDrag();
  if (renaming_ && !IndexOf(markers, *renaming_)) EndRename(false);
  if (selected_ && !IndexOf(markers, *selected_)) {
    selected_.reset();
    emit selectionChanged();
  }
  // This compares against shown_ before LayOut below overwrites it, so the view's marker lines are
  // redrawn only when the list really differs from the last one laid out.
  if (!(markers == shown_)) view_.RedrawOverlays();
  LayOut();
  update();
}

TMarkerList TMarkerBar::ShownMarkers() const {
  // The copy is changed only once the drag has passed the start distance, so a plain click shows
  // the list unchanged.
  TMarkerList markers = Markers();
  if (drag_ && drag_->moving && drag_->hit.index < markers.Size())
    markers.Replace(drag_->hit.index, drag_->now);
  return markers;
}

void TMarkerBar::LayOut() {
  // shown_ keeps the document's list, not the drag preview, so FollowDocument's comparison
  // reflects the document alone.
  shown_ = Markers();
  items_ = LayOutMarkerBar(ShownMarkers(), view_.Geometry(), Metrics());
}

// ---------------------------------------------------------------------------------------------------------
// selection

std::optional<size_t> TMarkerBar::Selected() const {
  // The selection is stored by value, and its index is looked up again on each call; it stays
  // right after entries move and is empty once the marker is gone.
  return selected_ ? IndexOf(Markers(), *selected_) : std::nullopt;
}

void TMarkerBar::Select(std::optional<size_t> index) {
  const TMarkerList& markers = Markers();
  std::optional<TMarker> now;
  // An index that is absent or out of range selects nothing. When the selection is unchanged the
  // method returns early, with no repaint and no signal.
  if (index && *index < markers.Size()) now = markers[*index];
  if (now == selected_) return;
  selected_ = now;
  update();
  emit selectionChanged();
}

std::optional<size_t> TMarkerBar::Target() const {
  if (const auto selected = Selected()) return selected;
  return MarkerAt(Markers(), view_.CursorPos());
}

void TMarkerBar::Activate(size_t index) {
  const TMarkerList& markers = Markers();
  if (index >= markers.Size() || !Ready()) return;
  // The marker is copied before Select, because Select repaints and emits a signal whose handlers
  // may touch the list.
  const TMarker marker = markers[index];
  Select(index);
  if (marker.IsRegion())
    view_.SetSelectionNotify(true, marker.start, marker.end - 1);  // the view's selection end is inclusive
  else
    view_.MoveCursorTo(marker.start);
}

// The new selection is set before FollowDocument, so it is checked against the new list and
// dropped if absent. Exceptions from SetMarkers reach the caller; the callers in this file catch
// them and show the error.
bool TMarkerBar::Change(TMarkerList markers, TUndoOperation operation, std::optional<TMarker> select) {
  Twavefile* document = Document();
  if (document == nullptr || !Ready()) return false;
  if (!document->SetMarkers(std::move(markers), operation)) return false;
  if (select) selected_ = select;
  FollowDocument();
  // Emitted even when the selection is unchanged, because the new list may change which commands
  // apply.
  emit selectionChanged();
  return true;
}

bool TMarkerBar::Remove(size_t index) {
  TMarkerList markers = Markers();
  if (index >= markers.Size()) return false;
  markers.Remove(index);
  return Change(std::move(markers), TUndoOperation::DeleteMarker);
}

// ---------------------------------------------------------------------------------------------------------
// the name editor

QLineEdit* TMarkerBar::NameEditor() const {
  return editor_;
}

bool TMarkerBar::StartRename(size_t index) {
  if (!Ready() || index >= Markers().Size()) return false;
  // Any editor already open is closed without keeping its text.
  EndRename(false);
  const TMarker marker = Markers()[index];
  const auto shown = [&] {
    return std::find_if(items_.begin(), items_.end(),
                        [&](const TMarkerBarItem& item) { return item.index == index; });
  };
  // When the entry is not laid out, moving the cursor to its start changes what the view shows,
  // and LayOut rebuilds items_ for that picture. The lambda searches again because items_ has been
  // replaced.
  if (shown() == items_.end()) {
    view_.MoveCursorTo(marker.start);
    LayOut();
  }
  Select(index);
  const auto item = shown();
  const int row = RowSplit();
  // The editor covers the entry's own row: the lower row for a region, the upper row for a point.
  const int top = marker.IsRegion() ? row : 0;
  const int left = item != items_.end() ? std::max(item->labelLeft - Scaled(*this, 3), 0) : 0;
  // The editor is at least 160 scaled pixels wide, or the label's width if wider, but never wider
  // than the bar.
  const int editorWidth =
      std::min(std::max(Scaled(*this, 160), item != items_.end() ? item->labelWidth : 0), width());
  renaming_ = marker;
  editor_ = new QLineEdit(this);
  editor_->setObjectName("MarkerNameEditor");
  editor_->setFrame(false);
  editor_->setText(QString::fromStdString(marker.name));
  // x is pulled left so the editor stays inside the bar: with a bar 400 wide, an editor 160 wide
  // and left 350, x = min(350, 240) = 240.
  editor_->setGeometry(std::min(left, std::max(width() - editorWidth, 0)), top, editorWidth, height() - row);
  editor_->selectAll();
  editor_->installEventFilter(this);
  connect(editor_, &QLineEdit::editingFinished, this, [this] { EndRename(true); });
  editor_->show();
  editor_->setFocus();
  return true;
}

void TMarkerBar::EndRename(bool keep) {
  if (editor_ == nullptr) return;
  // editor_ is cleared first, so any nested call made while the editor hides or loses focus
  // returns at the null test above.
  QLineEdit* editor = std::exchange(editor_, nullptr);
  const std::optional<TMarker> marker = std::exchange(renaming_, std::nullopt);
  // Disconnecting stops editingFinished, which hiding may fire, from ending the rename a second
  // time.
  editor->disconnect(this);
  editor->removeEventFilter(this);
  const std::string name = editor->text().trimmed().toStdString();
  // The keys go back to the waveform (the editor's own field had them).
  if (editor->hasFocus()) view_.setFocus();
  editor->hide();
  // deleteLater is used because this can run inside the editor's own editingFinished signal.
  editor->deleteLater();
  // An empty or unchanged trimmed name, or a cancel, changes nothing.
  if (!keep || !marker || name.empty() || name == marker->name) return;
  // The marker is found again by value, since the list may have changed while the editor was open.
  const auto index = IndexOf(Markers(), *marker);
  if (!index) return;
  TMarker renamed = *marker;
  renamed.name = name;
  TMarkerList markers = Markers();
  markers.Replace(*index, renamed);
  try {
    Change(std::move(markers), TUndoOperation::RenameMarker, renamed);
  } catch (const std::exception& error) {
    ShowError(error, this);
  }
}

bool TMarkerBar::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the Escape from the line edit; the rename is dropped instead.
  if (watched == editor_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    EndRename(false);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// painting

void TMarkerBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The background resolves the view's scale colour against the palette, and the text colour
  // follows it through TextOn.
  const QColor background = ResolveColor(view_.Colors().scalecolor, palette());
  const QColor text = TextOn(background);
  painter.fillRect(rect(), background);
  const int row = RowSplit();
  // The bottom rule uses the text colour at 25% opacity.
  const QColor rule = QColor::fromRgbF(text.redF(), text.greenF(), text.blueF(), 0.25);
  painter.setPen(rule);
  painter.drawLine(0, height() - 1, width(), height() - 1);
  const TMarkerList markers = ShownMarkers();
  const QColor highlight = palette().color(QPalette::Highlight);
  // During a press or drag the entry under the mouse is drawn as chosen, even before Select's
  // repaint.
  const std::optional<size_t> selected = drag_ ? std::optional<size_t>(drag_->hit.index) : Selected();
  const QFontMetrics metrics = fontMetrics();
  QFont bold = font();
  bold.setBold(true);
  const auto name = [&](const TMarkerBarItem& item, const TMarker& marker, int top) {
    // A label narrower than one ellipsis gets no text.
    if (item.labelWidth < metrics.horizontalAdvance(QStringLiteral("…"))) return;
    const bool chosen = selected == item.index;
    painter.setFont(chosen ? bold : font());
    // The text is elided with the metrics of the font actually set, so bold names are cut at the
    // right width.
    const QString shown =
        QFontMetrics(painter.font())
            .elidedText(QString::fromStdString(marker.name), Qt::ElideRight, item.labelWidth);
    painter.setPen(text);
    painter.drawText(QRect(item.labelLeft, top, item.labelWidth, row), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
  };
  // Regions first, on the lower row; their edges stay on it, so that they never cross a marker's name.
  const QColor regionColour = ResolveColor(kRegionColor, palette());
  for (const TMarkerBarItem& item : items_) {
    if (!item.region || item.index >= markers.Size()) continue;
    const bool chosen = selected == item.index;
    QColor fill = chosen ? highlight : regionColour;
    // A chosen region uses the highlight colour at alpha 110; other regions use their own colour
    // at alpha 80.
    fill.setAlpha(chosen ? 110 : 80);
    // The fill runs between the row line and the bottom rule and is at least one pixel wide, so a
    // region narrower than a column still shows.
    painter.fillRect(QRect(item.left, row + 1, std::max(item.right - item.left, 1), height() - row - 2),
                     fill);
    painter.setPen(QPen(chosen ? highlight : regionColour, chosen ? 2 : 1));
    // Edges are drawn only where the region's end really lies in the view, not where it was
    // clipped to the bar's side.
    if (item.startShown) painter.drawLine(item.left, row, item.left, height() - 2);
    if (item.endShown) painter.drawLine(item.right, row, item.right, height() - 2);
    name(item, markers[item.index], row);
  }
  const QColor markerColour = ResolveColor(kMarkerColor, palette());
  const int flagWidth = Metrics().flagWidth;
  for (const TMarkerBarItem& item : items_) {
    if (item.region || item.index >= markers.Size()) continue;
    const bool chosen = selected == item.index;
    const QColor colour = chosen ? highlight : markerColour;
    painter.setPen(QPen(colour, 1));
    // A flag's line spans both rows, which HitAt relies on.
    painter.drawLine(item.left, 1, item.left, height() - 2);
    const int flagTop = Scaled(*this, 2);
    const int flagBottom = row - Scaled(*this, 2);
    // The flag is a triangle pointing right, flagWidth wide, inset 2 scaled pixels from the top
    // and from the row line.
    const QPoint flag[] = {
        {item.left, flagTop}, {item.left + flagWidth, (flagTop + flagBottom) / 2}, {item.left, flagBottom}};
    painter.setBrush(colour);
    painter.drawPolygon(flag, 3);
    painter.setBrush(Qt::NoBrush);
    name(item, markers[item.index], 0);
  }
}

void TMarkerBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window lays the bar out after or before the view: whichever comes last, the bar matches the view.
  LayOut();
}

// ---------------------------------------------------------------------------------------------------------
// the mouse

std::optional<TMarkerHit> TMarkerBar::HitAt(const QPoint& where) const {
  // The row is chosen by y; a press in the lower row that hits no region edge or span falls back
  // to the flags.
  const bool regionRow = where.y() >= RowSplit();
  auto hit = HitMarker(items_, Markers(), Metrics(), where.x(), regionRow);
  // A flag's line runs down through the regions' row: where no region is, it still takes the press.
  if (!hit && regionRow) hit = HitMarker(items_, Markers(), Metrics(), where.x(), false);
  return hit;
}

void TMarkerBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !Ready()) return QWidget::mousePressEvent(event);
  // A pending rename is kept before the press is handled.
  EndRename(true);
  const auto hit = HitAt(event->position().toPoint());
  if (!hit) {
    // A press on empty bar clears the selection.
    Select(std::nullopt);
    return;
  }
  Select(hit->index);
  const TMarker marker = Markers()[hit->index];
  // now starts equal to original and moving starts false; nothing moves until mouseMoveEvent
  // passes the drag distance.
  drag_ = TDrag{*hit, marker, event->position().toPoint().x(), false, marker};
}

void TMarkerBar::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_ || !Ready()) return QWidget::mouseMoveEvent(event);
  const int x = event->position().toPoint().x();
  // Below the platform's start distance, the press stays a click.
  if (!drag_->moving && std::abs(x - drag_->pressX) < QApplication::startDragDistance()) return;
  drag_->moving = true;
  // delta is measured from the press column each time, not added up move by move, and
  // DraggedMarker keeps the result inside the document.
  const int64_t delta = view_.PixelToSample(x) - view_.PixelToSample(drag_->pressX);
  drag_->now = DraggedMarker(drag_->original, drag_->hit.part, delta, Document()->Length);
  setCursor(Qt::SizeHorCursor);
  LayOut();
  update();
}

void TMarkerBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !drag_) return QWidget::mouseReleaseEvent(event);
  // The drag is copied because CancelDrag resets it.
  const TDrag drag = *drag_;
  CancelDrag();
  if (!Ready() || drag.hit.index >= Markers().Size()) return;
  // A press that never moved, or that ended where it began, acts as a click.
  if (!drag.moving || drag.now == drag.original) {
    Activate(drag.hit.index);
    return;
  }
  TMarkerList markers = Markers();
  // Replace returns where the moved entry now sits in the list, and that index is activated.
  const size_t index = markers.Replace(drag.hit.index, drag.now);
  try {
    // Activation happens only when the document took the change.
    if (Change(std::move(markers), TUndoOperation::MoveMarker, drag.now)) Activate(index);
  } catch (const std::exception& error) {
    ShowError(error, this);
  }
}

void TMarkerBar::CancelDrag() {
  if (!drag_) return;
  drag_.reset();
  unsetCursor();
  // Layout is redone so the drag preview gives way to the document's list.
  LayOut();
  update();
}

void TMarkerBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !Ready()) return QWidget::mouseDoubleClickEvent(event);
  // The first press of the double click started a drag record, which is dropped here.
  CancelDrag();
  if (const auto hit = HitAt(event->position().toPoint())) StartRename(hit->index);
}

void TMarkerBar::contextMenuEvent(QContextMenuEvent* event) {
  const auto hit = HitAt(event->pos());
  // No menu appears off the entries or while the document cannot change.
  if (!hit || !Ready()) return;
  Select(hit->index);
  QMenu menu(this);
  FillContextMenu(menu, hit->index);
  menu.exec(event->globalPos());
}

void TMarkerBar::FillContextMenu(QMenu& menu, size_t index) {
  const TMarker marker = Markers()[index];
  // The entry is found again when chosen: the menu's own wait may have let the list change.
  const auto act = [this, marker](auto body) {
    return [this, marker, body] {
      if (const auto now = IndexOf(Markers(), marker)) body(*now);
    };
  };
  menu.addAction(tr("&Rename..."), this, act([this](size_t i) { StartRename(i); }))->setObjectName("Rename");
  menu.addAction(tr("&Delete"), this, act([this](size_t i) {
                   try {
                     Remove(i);
                   } catch (const std::exception& error) {
                     ShowError(error, this);
                   }
                 }))
      ->setObjectName("Delete");
  QAction* select = menu.addAction(tr("&Select Region"), this, act([this](size_t i) { Activate(i); }));
  select->setObjectName("SelectRegion");
  // Select Region is disabled for points.
  select->setEnabled(marker.IsRegion());
}

// ---------------------------------------------------------------------------------------------------------
// the tool tip

QString TMarkerBar::PositionText(int64_t frame) const {
  // Positions are shown as milliseconds when the view's ruler shows time, else as a plain count of
  // frames.
  return QString::fromStdString(view_.TimeRuler() ? MsToTimeText(view_.SamplesToMs(frame))
                                                  : CountText(frame));
}

QString TMarkerBar::ToolTipText(const TMarker& marker) const {
  // The name is escaped because the tool tip is rich text.
  const QString name = QString::fromStdString(marker.name).toHtmlEscaped();
  if (!marker.IsRegion()) return tr("<b>%1</b><br>Position: %2").arg(name, PositionText(marker.start));
  return tr("<b>%1</b><br>Start: %2<br>End: %3<br>Length: %4")
      .arg(name, PositionText(marker.start), PositionText(marker.end), PositionText(marker.Length()));
}

bool TMarkerBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const auto hit = HitAt(help->pos());
    // The tool tip is consumed in every case, and hidden when the pointer is over no entry.
    if (hit && hit->index < Markers().Size())
      QToolTip::showText(help->globalPos(), ToolTipText(Markers()[hit->index]), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace sonvale
