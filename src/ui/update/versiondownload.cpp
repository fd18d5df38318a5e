// The update check's download: one HTTPS request on a thread of its own.
#include "ui/update/versiondownload.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include "ui/common/threadhandover.h"

namespace sonvale {

namespace {

// The proxy the desktop is configured with, asked for each request (QNetworkAccessManager's own default is
// no proxy at all).
class TSystemProxyFactory : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    return QNetworkProxyFactory::systemProxyForQuery(query);
  }
};

}  // namespace

QString TrimBlanksAndControls(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first].unicode() <= ' ') ++first;
  while (last > first && text[last - 1].unicode() <= ' ') --last;
  return text.mid(first, last - first);
}

TVersionAnswer FetchVersion(const TVersionRequest& request) {
  QNetworkAccessManager manager;
  manager.setProxyFactory(new TSystemProxyFactory);  // the manager owns it

  QNetworkRequest get(request.address);
  get.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Check updates"));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!request.extraCaCertificates.isEmpty()) tls.addCaCertificates(request.extraCaCertificates);
  get.setSslConfiguration(tls);

  std::unique_ptr<QNetworkReply> reply(manager.get(get));
  QByteArray bytes;
  bool full = false;
  const auto take = [&] {
    bytes += reply->read(kMaxVersionAnswer - bytes.size());
    if (bytes.size() >= kMaxVersionAnswer && !full) {
      full = true;  // enough: the rest is never read
      reply->abort();
    }
  };
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A time-out that only fires when nothing moves would let a server that sends a byte now and then hold the
  // check (and a close that waits for it) for as long as it likes: the whole request has a deadline instead.
  bool late = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
    late = true;
    reply->abort();
  });
  deadline.start(request.timeout);
  if (!reply->isFinished()) loop.exec();
  deadline.stop();
  if (!full && !late && reply->isOpen()) take();

  // An HTTP error status still brings an answer (an error page), which is read like any other; a failure
  // below HTTP (no connection, a refused certificate, a time-out, an answer broken off before its end, too
  // many redirections) brings none, also when some bytes came before it.
  const QNetworkReply::NetworkError error = reply->error();
  const bool statusError =
      (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
      (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
  const bool answered =
      full ||
      (!late && (error == QNetworkReply::NoError ||
                 (statusError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())));
  TVersionAnswer answer;
  answer.ok = answered && !bytes.isEmpty();
  if (answer.ok) answer.text = TrimBlanksAndControls(QString::fromLocal8Bit(bytes));
  return answer;
}

TVInfoDownload::TVInfoDownload(TVersionRequest request, std::function<void()> done) {
  thread_.reset(QThread::create([this, request = std::move(request), done = std::move(done)] {
    answer_ = FetchVersion(request);
    HandOverRelease(&answer_);
    if (done) done();
  }));
  thread_->start();
}

TVInfoDownload::~TVInfoDownload() {
  Wait();
}

void TVInfoDownload::Wait() {
  thread_->wait();
  // The thread's end hands the answer over.
  HandOverAcquire(&answer_);
}

}  // namespace sonvale
