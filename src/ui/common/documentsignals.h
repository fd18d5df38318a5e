// TDocumentSignals: a document's events (ready, undo/redo state, loaded) as Qt signals, for the widgets that
// show the document. It takes the document's event handlers for as long as it lives.
#pragma once

#include <QObject>

namespace sonvale {

class Twavefile;

class TDocumentSignals : public QObject {
  Q_OBJECT

 public:
  explicit TDocumentSignals(Twavefile& document, QObject* parent = nullptr);
  ~TDocumentSignals() override;

 signals:
  void ready(bool ready);
  void action(bool canUndo, bool canRedo);
  void loaded(bool ok);

 private:
  Twavefile& document_;
};

}  // namespace sonvale
