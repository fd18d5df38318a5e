// TVInfoDownload: the update check's download thread. It asks the update server for the published version
// over HTTPS and keeps the answer for the checker; it touches no user-interface object.
//
// The certificate of the server is always verified against the trusted authorities and the server's name;
// an untrusted or mismatching certificate fails the download like a network failure does.
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace sonvale {

// What a download brought.
struct TVersionAnswer {
  bool ok = false;  // at least one byte of an answer was read
  QString text;     // the first bytes of the answer (at most kMaxVersionAnswer), in the local 8-bit encoding,
                    // without surrounding blanks and control characters
};

inline constexpr int kMaxVersionAnswer = 1024;

// One request for the published version.
struct TVersionRequest {
  QUrl address;                                // the full https address to ask
  QList<QSslCertificate> extraCaCertificates;  // trusted besides the system's authorities (tests)
  std::chrono::milliseconds timeout{20'000};   // the whole request fails when it takes longer
};

// The request's text with the surrounding characters up to and including the blank removed (blanks, tabs,
// line ends and every other control character).
QString TrimBlanksAndControls(const QString& text);

// Asks for the version on the calling thread and returns when the answer is in, the transfer failed or timed
// out. Makes its own event loop, so it works on a thread without one. The server's answer is read as it
// comes, also when it is an HTTP error page; only the first kMaxVersionAnswer bytes are read.
TVersionAnswer FetchVersion(const TVersionRequest& request);

class TVInfoDownload {
 public:
  // Starts FetchVersion on a thread of its own at once. `done` runs on that thread after the answer is
  // stored (Answer() may then be read from any thread that Wait()s).
  TVInfoDownload(TVersionRequest request, std::function<void()> done);
  // Waits for the thread.
  ~TVInfoDownload();
  TVInfoDownload(const TVInfoDownload&) = delete;
  TVInfoDownload& operator=(const TVInfoDownload&) = delete;

  // Blocks the caller until the thread has finished.
  void Wait();
  // The answer; valid after Wait().
  const TVersionAnswer& Answer() const { return answer_; }

 private:
  TVersionAnswer answer_;
  std::unique_ptr<QThread> thread_;
};

}  // namespace sonvale
