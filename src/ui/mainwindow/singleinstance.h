// One editor per user and display: a start that finds an editor running hands its files to it over a local
// socket and ends; the running editor's TInstanceServer receives them. User-interface thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace sonvale {

// The socket of this user's editor on this display: in the user's runtime folder (else the temporary
// folder), named by the user id and the X or Wayland display.
QString InstanceSocketName();

// Gives `files` (absolute names) to the editor listening on `name` and waits for it to take them. False
// when none answers (none runs, or a dead one left its socket file), or it did not take them.
bool HandOverToRunning(const QString& name, const QStringList& files);

class TInstanceServer : public QObject {
  Q_OBJECT

 public:
  explicit TInstanceServer(QObject* parent = nullptr);

  // Listens on `name`; a socket file that no editor answers on is a dead one's and is removed first.
  // False when it still cannot listen (the editor then runs on, alone).
  bool Listen(const QString& name);

 signals:
  // Another start handed over these files (maybe none: it asked only to be shown).
  void filesReceived(const QStringList& files);

 private:
  QLocalServer* server_;
};

}  // namespace sonvale
