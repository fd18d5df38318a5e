// The hand-over between a second start and the running editor: the files as one QDataStream string list,
// answered by one byte once the running editor has them.
#include "ui/mainwindow/singleinstance.h"

#include <unistd.h>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>

namespace sonvale {

namespace {

constexpr char kTaken = '1';
// A running editor answers at once; these only keep a hung one from holding the new start for long.
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;

}  // namespace

QString InstanceSocketName() {
  QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
  if (display.isEmpty()) display = QStringLiteral("none");
  display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/sonvale-%1-%2").arg(getuid()).arg(display);
}

bool HandOverToRunning(const QString& name, const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kConnectMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << files;
  socket.write(message);
  if (!socket.waitForBytesWritten(kAnswerMs)) return false;
  while (socket.bytesAvailable() < 1)
    if (!socket.waitForReadyRead(kAnswerMs)) return false;
  char answer = 0;
  return socket.getChar(&answer) && answer == kTaken;
}

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        QDataStream in(socket);
        in.startTransaction();
        QStringList files;
        in >> files;
        if (!in.commitTransaction()) return;  // the rest is still on its way
        socket->putChar(kTaken);
        socket->flush();
        // From the event loop, not inside the socket's signal: opening a file runs loops of its own.
        QMetaObject::invokeMethod(this, [this, files] { emit filesReceived(files); }, Qt::QueuedConnection);
      });
    }
  });
}

bool TInstanceServer::Listen(const QString& name) {
  if (server_->listen(name)) return true;
  // Someone may have started listening since this start asked; otherwise the file is a dead editor's.
  if (server_->serverError() != QAbstractSocket::AddressInUseError || HandOverToRunning(name, {}))
    return false;
  QLocalServer::removeServer(name);
  return server_->listen(name);
}

}  // namespace sonvale
