// A real HTTPS server on the loopback address for the update check's tests, on a thread of its own so that
// it answers while the user-interface thread is blocked. Its certificates are made at test time with the
// openssl command; nothing leaves the machine.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <mutex>
#include <optional>

namespace sonvale::testing {

// A self-signed certificate and its key, valid for the given names ("DNS:localhost,IP:127.0.0.1").
struct TTestCertificate {
  QSslCertificate certificate = QSslCertificate();
  QSslKey key;
};
// Runs openssl in `folder`; an empty certificate when that fails.
TTestCertificate MakeSelfSignedCertificate(const QString& folder, const QString& name,
                                           const QString& altNames);

// One answer of the server.
struct TServedAnswer {
  QByteArray body;
  int status = 200;
  int delayMs = 0;     // waits this long before answering
  bool never = false;  // reads the request and never answers (the connection stays open)
  QByteArray headers{};  // header lines added to the answer's, each ending in "\r\n" (e.g. a Location)
  QByteArray raw{};      // when not empty, sent instead of an HTTP answer (status, headers and body unused)
  int trickleMs = 0;   // when above 0, the body (all of a raw answer) goes out a byte every trickleMs
};

class TLocalHttpsServer : public QThread {
 public:
  // Listens on 127.0.0.1 at a free port before the constructor returns.
  explicit TLocalHttpsServer(TTestCertificate identity);
  ~TLocalHttpsServer() override;

  quint16 Port() const { return port_; }
  // The answers to the next requests, in order; the last one answers every later request too.
  void SetAnswers(QList<TServedAnswer> answers);
  // The head (request line and header lines) of every request received, in order.
  QStringList Requests() const;
  // How many answers have been sent (counted just before the writing).
  int Answered() const;
  // How many answers went out to their last byte (a trickled answer counts when its last byte is written).
  int Completed() const;

 protected:
  void run() override;

 private:
  TServedAnswer NextAnswer(const QString& head);
  void CountAnswer();
  void CountCompleted();

  TTestCertificate identity_;
  std::atomic<quint16> port_{0};  // set once by run() while the constructor waits for it
  mutable std::mutex mutex_;
  QList<TServedAnswer> answers_;
  QStringList requests_;
  int answered_ = 0;
  int completed_ = 0;
};

// A port on 127.0.0.1 that nobody listens on (it was free a moment ago).
quint16 UnusedPort();

}  // namespace sonvale::testing
