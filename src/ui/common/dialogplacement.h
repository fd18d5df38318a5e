// Where a dialog opens and how narrow it may be.
//
// A window manager cuts a title that is wider than its window, and a dialog whose content is small (a
// progress bar, two buttons) would show "Saving Audio File: my-long-reco..." instead of the name. And a
// dialog Qt has placed once keeps that place on later shows, wherever its main window has gone since.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace sonvale {

// The title the title bar shows for `title`: Qt adds the application's display name ("Saving... — Sonvale
// Audio Editor").
QString ShownTitle(const QString& title);

// The width a window needs to show `title` whole in its title bar: the shown title in the title bar's (bold)
// font, and room for the window's icon and buttons.
int TitleBarWidth(const QWidget& window, const QString& title);

// Widens the window (its minimum and maximum width too, where they would hold it narrower) so that its
// title is not cut; does nothing to a window that is wide enough.
void FitTitle(QWidget& window);

// Moves the window so that it is centred over its parent's window when that is visible, else over the
// available area of the screen it is on; it stays on that screen.
void CentreOverParent(QWidget& window);

// Applies FitTitle to every dialog of the application as it is shown, for as long as it lives.
class TDialogTitleFitter : public QObject {
 public:
  explicit TDialogTitleFitter(QObject* parent = nullptr);
  ~TDialogTitleFitter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace sonvale
