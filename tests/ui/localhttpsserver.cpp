// The local HTTPS server of the update check's tests, and its test-time certificates.
#include "localhttpsserver.h"

#include <QFile>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <memory>

namespace sonvale::testing {

// Writes name.key and name.crt into folder, then reads both back. Any failure gives a
// default-constructed pair: openssl not finishing within 60 s, a nonzero exit, an unreadable key,
// or a .crt that does not hold exactly one certificate.
TTestCertificate MakeSelfSignedCertificate(const QString& folder, const QString& name,
                                           const QString& altNames) {
  const QString keyFile = folder + "/" + name + ".key";
  const QString certFile = folder + "/" + name + ".crt";
  QProcess openssl;
  openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-days", "2", "-subj", "/CN=" + name, "-addext",
                            "subjectAltName=" + altNames, "-keyout", keyFile, "-out", certFile});
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) return {};
  QFile keyIn(keyFile);
  if (!keyIn.open(QIODevice::ReadOnly)) return {};
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certFile);
  if (certificates.size() != 1) return {};
  return {certificates.front(), QSslKey(&keyIn, QSsl::Ec)};
}

// start() runs run() on the new thread. The loop polls every 5 ms until run() publishes a nonzero
// port or returns, so Port() is 0 after construction only when listening failed.
TLocalHttpsServer::TLocalHttpsServer(TTestCertificate identity) : identity_(std::move(identity)) {
  start();
  // run() sets the port once it listens, or ends when it cannot.
  while (port_ == 0 && !isFinished()) QThread::msleep(5);
}

// quit() ends the event loop that run() entered with exec(), and wait() joins the thread before
// the members it uses are destroyed.
TLocalHttpsServer::~TLocalHttpsServer() {
  quit();
  wait();
}

void TLocalHttpsServer::SetAnswers(QList<TServedAnswer> answers) {
  std::lock_guard lock(mutex_);
  answers_ = std::move(answers);
}

QStringList TLocalHttpsServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int TLocalHttpsServer::Answered() const {
  std::lock_guard lock(mutex_);
  return answered_;
}

// Runs on the server thread once per request head. It records the head, then takes answers in
// order while more than one remains and repeats the last one from then on. For example, with
// answers {A, B} the requests get A, B, B, and so on. With no answers set it returns a default
// TServedAnswer: status 200 with an empty body.
TServedAnswer TLocalHttpsServer::NextAnswer(const QString& head) {
  std::lock_guard lock(mutex_);
  requests_.append(head);
  if (answers_.isEmpty()) return {};
  return answers_.size() > 1 ? answers_.takeFirst() : answers_.front();
}

void TLocalHttpsServer::CountAnswer() {
  std::lock_guard lock(mutex_);
  ++answered_;
}

int TLocalHttpsServer::Completed() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

void TLocalHttpsServer::CountCompleted() {
  std::lock_guard lock(mutex_);
  ++completed_;
}

namespace {

// The bytes of `answer` as they go over the connection.
QByteArray Response(const TServedAnswer& answer) {
  // Any status other than 200 gets the reason " Error". Extra headers go before "Connection:
  // close", and the blank line follows them.
  if (!answer.raw.isEmpty()) return answer.raw;
  return "HTTP/1.1 " + QByteArray::number(answer.status) + (answer.status == 200 ? " OK" : " Error") +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
         "\r\n" + answer.headers + "Connection: close\r\n\r\n" + answer.body;
}

// Writes `response` from `offset` on to `socket` a byte every `pauseMs`, then closes the connection; `done`
// runs after the last byte.
void Trickle(QTcpSocket* socket, std::shared_ptr<const QByteArray> response, qsizetype offset, int pauseMs,
             std::function<void()> done) {
  // Each step writes one byte and schedules the next on a timer whose context is the socket, so
  // the chain stops when the socket is destroyed. The response is shared, not copied, across the
  // steps.
  if (socket->state() != QAbstractSocket::ConnectedState) return;  // the client gave up
  if (offset >= response->size()) {
    done();
    socket->disconnectFromHost();
    return;
  }
  socket->write(response->mid(offset, 1));
  QTimer::singleShot(pauseMs, socket, [=] { Trickle(socket, response, offset + 1, pauseMs, done); });
}

}  // namespace

void TLocalHttpsServer::run() {
  QSslServer server;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(identity_.certificate);
  tls.setPrivateKey(identity_.key);
  // The server asks the client for no certificate.
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  server.setSslConfiguration(tls);
  // Port 0 lets the system pick a free port. On failure port_ stays 0 and run() returns, which
  // ends the constructor's wait through isFinished().
  const bool listening = server.listen(QHostAddress::LocalHost, 0);
  port_ = listening ? server.serverPort() : 0;
  if (!listening) return;

  QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto head = std::make_shared<QByteArray>();
      // head collects bytes until the blank line that ends the request head. Once it ends in
      // CRLFCRLF, later reads return at once, so a connection is answered once. Anything past the
      // blank line, such as a body, is cut off by the truncate.
      const auto readRequest = [this, socket, head] {
        if (head->endsWith("\r\n\r\n")) return;  // a request per connection
        *head += socket->readAll();
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0) return;
        head->truncate(end + 4);
        const TServedAnswer answer = NextAnswer(QString::fromLatin1(head->left(end)));
        // The request is recorded, but nothing is written and the connection stays open.
        if (answer.never) return;
        // The answer is captured by value, and the timer's context is the socket, so a socket
        // closed during the delay is never answered.
        QTimer::singleShot(answer.delayMs, socket, [this, socket, answer] {
          CountAnswer();
          if (answer.trickleMs > 0) {
            // The head goes out at once, so that only the body crawls.
            const QByteArray response = Response(answer);
            // For an HTTP answer the head is everything before the body. For example, a 5-byte
            // body in a 90-byte response sends 85 bytes at once and trickles 5. A raw answer
            // trickles from byte 0.
            const qsizetype head = answer.raw.isEmpty() ? response.size() - answer.body.size() : 0;
            socket->write(response.left(head));
            Trickle(socket, std::make_shared<const QByteArray>(response), head, answer.trickleMs,
                    [this] { CountCompleted(); });
            return;
          }
          socket->write(Response(answer));
          CountCompleted();
          socket->disconnectFromHost();
        });
      };
      QObject::connect(socket, &QTcpSocket::readyRead, socket, readRequest);
      // Data may already be buffered before readyRead was connected, so one read is attempted at
      // once.
      readRequest();  // what came with the handshake
    }
  });
  exec();
}

// The probe listens on a system-chosen loopback port and closes it when it goes out of scope, so
// another process could take that port afterwards.
quint16 UnusedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace sonvale::testing
