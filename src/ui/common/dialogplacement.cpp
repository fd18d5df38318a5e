// Dialog placement: title-wide windows, centred over the main window.
#include "ui/common/dialogplacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace sonvale {

QString ShownTitle(const QString& title) {
  // As Qt's window title formatting does on X11 and Wayland: the application's display name after an em dash.
  const QString name = QGuiApplication::applicationDisplayName();
  if (title.isEmpty() || name.isEmpty() || title == name) return title;
  return title + QString::fromUtf8(" \u2014 ") + name;
}

int TitleBarWidth(const QWidget& window, const QString& title) {
  QFont font = window.font();
  font.setBold(true);  // most window managers draw titles bold; a regular title then fits too
  const QFontMetrics metrics(font);
  // The icon on the left and three buttons on the right, each about two lines of text high and wide.
  const int frame = 8 * metrics.height();
  return metrics.horizontalAdvance(ShownTitle(title)) + frame;
}

void FitTitle(QWidget& window) {
  const int need = TitleBarWidth(window, window.windowTitle());
  if (window.width() >= need) return;
  // A layout that fixes the window's size resets any minimum width set here at its next activation; it
  // counts the window's own margins, though, so wider margins widen the window for good, content centred.
  QLayout* layout = window.layout();
  if (layout != nullptr && layout->sizeConstraint() == QLayout::SetFixedSize) {
    const int extra = need - window.width();
    const QMargins margins = window.contentsMargins();
    window.setContentsMargins(margins.left() + extra / 2, margins.top(), margins.right() + extra - extra / 2,
                              margins.bottom());
    layout->activate();
    return;
  }
  if (window.maximumWidth() < need) window.setMaximumWidth(need);
  window.setMinimumWidth(need);
  window.resize(need, window.height());
}

void CentreOverParent(QWidget& window) {
  const QWidget* parent = window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
  const bool overParent = parent != nullptr && parent->isVisible();
  QScreen* screen = overParent ? parent->screen() : window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect over = overParent ? parent->frameGeometry() : area;
  const QSize size = window.frameGeometry().size().expandedTo(window.size());
  // From the edges rather than QRect::center(), which rounds each centre towards the top left.
  QPoint topLeft(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
  topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width())));
  topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
  window.move(topLeft);
}

TDialogTitleFitter::TDialogTitleFitter(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
}

TDialogTitleFitter::~TDialogTitleFitter() {
  qApp->removeEventFilter(this);
}

bool TDialogTitleFitter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog != nullptr && dialog->isWindow()) FitTitle(*dialog);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace sonvale
