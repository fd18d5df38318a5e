// The update check against a real HTTPS server on the loopback address: what each answer of the server
// makes the checker say, refused certificates, a server that never answers, two checks in a row, a checker
// freed during a check, no server configured; the weighing of version numbers; the update settings.
#include "ui/update/versioncheck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "craftedfiles.h"
#include "localhttpsserver.h"
#include "ui/settings/settings.h"
#include "settingsfixture.h"
#include "ui/update/versionnumber.h"

namespace sonvale {
namespace {

using testing::TLocalHttpsServer;
using testing::TServedAnswer;
using testing::TTestCertificate;

constexpr const char* kOwnVersion = "2.3.1.0";
constexpr const char* kRequestLine = "GET /pad/getpad.php?pad=/sonvale/sonvale.xml&field=version HTTP/1.1";

struct TShown {
  QMessageBox::Icon icon;
  QString text;
  QMessageBox::StandardButtons buttons;
};

class VersionCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    local_ = new TTestCertificate(
        testing::MakeSelfSignedCertificate(folder_->path(), "localhost", "DNS:localhost,IP:127.0.0.1"));
    other_ = new TTestCertificate(
        testing::MakeSelfSignedCertificate(folder_->path(), "other.invalid", "DNS:other.invalid"));
  }
  // The certificates are freed before the folder their files were made in.
  static void TearDownTestSuite() {
    delete local_;
    delete other_;
    delete folder_;
  }
  // An ASSERT here ends each test at once when a certificate is null, so no test runs its server
  // with an empty identity.
  void SetUp() override {
    ASSERT_FALSE(local_->certificate.isNull()) << "openssl could not make the test certificates";
    ASSERT_FALSE(other_->certificate.isNull());
  }

  // A checker that records its messages, answers the offer with `answer_` and records what it opens. It
  // trusts the local certificate unless told otherwise.
  std::unique_ptr<TVersionCheck> MakeChecker(TUpdateAddresses addresses, QString own = kOwnVersion) {
    auto checker = std::make_unique<TVersionCheck>(std::move(addresses), nullptr, std::move(own));
    // Every message is recorded. Only a message that offers Yes gets answer_; any other gets Ok.
    // So the "latest" and failure messages never take the test's answer.
    checker->showMessage = [this](QMessageBox::Icon icon, const QString& text,
                                  QMessageBox::StandardButtons buttons) {
      shown_.push_back({icon, text, buttons});
      return buttons.testFlag(QMessageBox::Yes) ? answer_ : QMessageBox::Ok;
    };
    // Addresses are recorded instead of opened, so the Yes cases can compare exactly what would
    // have been opened.
    checker->openAddress = [this](const QUrl& address) { opened_.push_back(address); };
    // Only the local certificate is trusted by default. The failure tests replace this list to
    // make the handshake refuse.
    checker->extraCaCertificates = {local_->certificate};
    // Each finished check adds one here. WaitForReports and the counts in the tests read this
    // number.
    QObject::connect(checker.get(), &TVersionCheck::Reported, [this] { ++reported_; });
    return checker;
  }
  // The server address has no scheme, only host and port. The download address and site name are
  // filled in, so an offer names the site and Yes opens that download address.
  static TUpdateAddresses Local(const TLocalHttpsServer& server) {
    return {"localhost:" + QString::number(server.Port()), "https://downloads.invalid/sonvale", "Quillworks"};
  }
  // Processes events until `count` checks have been reported; false after a generous while.
  bool WaitForReports(int count) {
    // qWaitFor keeps handling events while it waits, which the downloads need to make progress. It
    // gives up after 60000 ms.
    return QTest::qWaitFor([&] { return reported_ >= count; }, 60000);
  }
  // The expected failure text is built from the checker's own DescriptionAddress, so the test does
  // not fix how that address is written.
  static QString FailureText(const TVersionCheck& checker) {
    return "Could not download file version information from: \n" + checker.DescriptionAddress();
  }

  static QTemporaryDir* folder_;
  static TTestCertificate* local_;
  static TTestCertificate* other_;
  // The fixture state is shared by the cases of a loop, so each case clears it first.
  std::vector<TShown> shown_;
  std::vector<QUrl> opened_;
  // The default No means an offer is declined unless a case asks for Yes.
  QMessageBox::StandardButton answer_ = QMessageBox::No;
  int reported_ = 0;
};

// Static members need a definition outside the class. They stay null until SetUpTestSuite runs.
QTemporaryDir* VersionCheck::folder_ = nullptr;
TTestCertificate* VersionCheck::local_ = nullptr;
TTestCertificate* VersionCheck::other_ = nullptr;

TEST_F(VersionCheck, EachAnswerOfTheServerGetsItsReport) {
  enum class Says { Nothing, Offer, Latest, Failure };
  struct Case {
    const char* name;
    TServedAnswer served;
    bool interactive;
    Says says;
    QString own = kOwnVersion;
    QMessageBox::StandardButton answer = QMessageBox::No;
  };
  const QByteArray beyondTheRead = "2.4.0.0" + QByteArray(1100, ' ') + "9.x";
  const Case cases[] = {
      {"newer, Yes downloads", {"2.4.0.0"}, false, Says::Offer, kOwnVersion, QMessageBox::Yes},
      {"newer with blanks and a line end, No", {" \t2.3.2.0\r\n"}, true, Says::Offer},
      {"same, interactive", {"2.3.1.0"}, true, Says::Latest},
      {"same, silent", {"2.3.1.0"}, false, Says::Nothing},
      {"older, interactive", {"2.3.0.9"}, true, Says::Latest},
      {"no dot, interactive", {"Not available"}, true, Says::Latest},
      {"no dot, silent", {"Not available"}, false, Says::Nothing},
      {"an error page is read like any answer", {"Not found", 404}, true, Says::Latest},
      {"empty, silent", {""}, false, Says::Failure},
      {"only blanks are bytes read, but no version", {" \r\n"}, true, Says::Latest},
      {"dotted but not a version", {"<p>Moved.</p>"}, false, Says::Failure},
      {"only the first 1024 bytes are read", {beyondTheRead}, false, Says::Offer},
      {"own version unknown", {"2.4.0.0"}, true, Says::Nothing, ""},
      {"a three-part own version", {"0.1.0.0"}, true, Says::Latest, "0.1.0"},
  };
  // One server serves every case in turn. SetAnswers gives it the answer for the next request, and
  // Requests keeps growing across the cases.
  TLocalHttpsServer server(*local_);
  // A port of 0 stops the test before any check is made.
  ASSERT_NE(server.Port(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    opened_.clear();
    reported_ = 0;
    answer_ = c.answer;
    server.SetAnswers({c.served});
    // Each case gets a new checker with its own version, so no state carries over from the
    // previous check.
    auto checker = MakeChecker(Local(server), c.own);
    checker->CheckNow(c.interactive);
    // Each CheckNow reports exactly once, so one report means the case is done.
    ASSERT_TRUE(WaitForReports(1));
    switch (c.says) {
      case Says::Nothing:
        // The streamed text is built only when the expectation fails, that is when shown_ has an
        // element. So front() is never taken on an empty vector.
        EXPECT_TRUE(shown_.empty()) << shown_.front().text.toStdString();
        break;
      case Says::Offer:
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].icon, QMessageBox::Question);
        EXPECT_EQ(shown_[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(shown_[0].text,
                  "There is a new version " + TrimBlanksAndControls(c.served.body.left(1024)) +
                      " of this program\navailable at Quillworks\nDo you want to download it now?");
        break;
      case Says::Latest:
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].icon, QMessageBox::Question);
        EXPECT_EQ(shown_[0].buttons, QMessageBox::Ok);
        EXPECT_EQ(shown_[0].text, "You already have the latest version " + c.own + " of this program");
        break;
      case Says::Failure:
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].icon, QMessageBox::Critical);
        EXPECT_EQ(shown_[0].text, FailureText(*checker));
        break;
    }
    // Only the case answered Yes may open the download address. Declined offers and all other
    // messages open nothing.
    if (c.answer == QMessageBox::Yes)
      EXPECT_EQ(opened_, std::vector<QUrl>{QUrl("https://downloads.invalid/sonvale")});
    else
      EXPECT_TRUE(opened_.empty());
  }
  // Every check asked the same thing, the same way.
  const QStringList requests = server.Requests();
  // There is one request for every case, including those that show nothing. So an unknown own
  // version or a silent check still sends its request.
  ASSERT_EQ(requests.size(), qsizetype(std::size(cases)));
  for (const QString& head : requests) {
    // startsWith is used because the header lines follow the request line in the recorded head.
    EXPECT_TRUE(head.startsWith(kRequestLine)) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: Check updates", Qt::CaseInsensitive)) << head.toStdString();
  }
}

TEST_F(VersionCheck, WithoutDownloadAddressAndSiteNameTheServerNamesBoth) {
  TLocalHttpsServer server(*local_);
  server.SetAnswers({{"9.0.0.0"}});
  answer_ = QMessageBox::Yes;
  const QString address = "localhost:" + QString::number(server.Port());
  auto checker = MakeChecker({address, "", ""});
  checker->CheckNow(false);
  ASSERT_TRUE(WaitForReports(1));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.contains("\navailable at localhost\n")) << shown_[0].text.toStdString();
  // Without a download address, the opened address is built from the server address, including its
  // port, with "/downloads/" added.
  EXPECT_EQ(opened_, std::vector<QUrl>{QUrl("https://" + address + "/downloads/")});
}

// Anything that brings no answer is a failed download, reported on silent checks too.
TEST_F(VersionCheck, NoAnswerIsAFailedDownload) {
  struct Case {
    const char* name;
    // A null identity starts no server; the checker then goes to an unused port.
    const TTestCertificate* serverIdentity;  // nullptr: nobody listens
    bool trustLocal;
  };
  const Case cases[] = {
      {"nobody listens", nullptr, true},
      {"a certificate nobody vouches for", local_, false},
      {"a trusted certificate for another name", other_, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    reported_ = 0;
    std::unique_ptr<TLocalHttpsServer> server;
    // The unused port stands only when nobody listens. With a server, the server's port replaces
    // it.
    quint16 port = testing::UnusedPort();
    if (c.serverIdentity) {
      server = std::make_unique<TLocalHttpsServer>(*c.serverIdentity);
      server->SetAnswers({{"9.0.0.0"}});
      port = server->Port();
    }
    auto checker = MakeChecker({"localhost:" + QString::number(port), "", "Quillworks"});
    // other_ is always trusted. So the "another name" case is refused for its name, not for its
    // trust, and the unvouched case lacks only local_.
    checker->extraCaCertificates = {other_->certificate};
    if (c.trustLocal) checker->extraCaCertificates.append(local_->certificate);
    checker->CheckNow(false);
    ASSERT_TRUE(WaitForReports(1));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(shown_[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(shown_[0].text, FailureText(*checker));
    if (server) {
      // No request reached any server. The refusal happened during the connection, before the HTTP
      // request was sent.
      EXPECT_EQ(server->Requests().size(), 0) << "the request went out over a refused connection";
    }
  }
}

TEST_F(VersionCheck, AServerThatNeverAnswersFailsWhileTheUserInterfaceRuns) {
  TLocalHttpsServer server(*local_);
  TServedAnswer silence;
  silence.never = true;
  server.SetAnswers({silence});
  auto checker = MakeChecker(Local(server));
  // The short time-out keeps the wait for the report near 1.5 s instead of the 60 s bound.
  checker->timeout = std::chrono::milliseconds(1500);
  int ticks = 0;
  // The 10 ms ticker counts timer events the thread handles while the check is still running.
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);

  checker->CheckNow(true);
  // No report right after CheckNow shows the call returned before the download ended.
  EXPECT_EQ(reported_, 0) << "the check returned before the server could have answered";
  ASSERT_TRUE(WaitForReports(1));
  EXPECT_GT(ticks, 0) << "the user-interface thread handled its events while the check ran";
  EXPECT_EQ(server.Requests().size(), 1);
  // The request arrived but was never answered. The failure came from the time-out alone.
  EXPECT_EQ(server.Answered(), 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, FailureText(*checker));
}

// Servers that answer badly: each check fails with the message, soon after its time-out, while the
// user-interface thread goes on handling its events; and the answer is never taken for a version.
TEST_F(VersionCheck, AHostileServerGivesAClearFailureWhileTheUserInterfaceRuns) {
  TServedAnswer trickle{"9.0.0.0" + QByteArray(2000, ' ')};
  trickle.trickleMs = 20;  // about 40 s for the whole body, a byte every 20 ms: far beyond the time-out
  // This is 10 << 20, that is 10,485,760 dots, served as a normal 200 answer.
  TServedAnswer tenMegabytes{QByteArray(10 << 20, '.')};
  // The Location points back to the very path the checker asks for, so following it only repeats
  // the request.
  TServedAnswer loop{"9.0.0.0", 302};
  loop.headers = "Location: /pad/getpad.php?pad=/sonvale/sonvale.xml&field=version\r\n";
  TServedAnswer garbage;
  // This is 4096 random bytes, sent as they are in place of an HTTP reply.
  const testing::TBytes noise = testing::RandomBytes(4096, 7);
  garbage.raw = QByteArray(reinterpret_cast<const char*>(noise.data()), qsizetype(noise.size()));
  TServedAnswer brokenOff;
  // The answer announces 100 bytes but sends only the 7 of the version before it ends.
  brokenOff.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n9.0.0.0";
  TServedAnswer brokenChunks;
  // "zz" is not a hexadecimal chunk size.
  brokenChunks.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n9.0.0.0\r\n";
  struct Case {
    const char* name;
    TServedAnswer served;
    const TTestCertificate* identity;
  };
  const Case cases[] = {
      {"a byte at a time", trickle, local_},
      {"ten megabytes of dots", tenMegabytes, local_},
      {"a redirect to itself", loop, local_},
      {"random bytes instead of HTTP", garbage, local_},
      {"an answer broken off before its length", brokenOff, local_},
      {"broken chunks", brokenChunks, local_},
      {"a certificate for another host", {"9.0.0.0"}, other_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    reported_ = 0;
    TLocalHttpsServer server(*c.identity);
    server.SetAnswers({c.served});
    auto checker = MakeChecker(Local(server));
    // Both certificates are trusted. The last case can then fail only because its certificate
    // names another host.
    checker->extraCaCertificates = {local_->certificate, other_->certificate};
    checker->timeout = std::chrono::milliseconds(1000);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    // A silent check, then an interactive one, on the same checker. reported_ is not reset between
    // them, so the second waits for a total of 2.
    for (const bool interactive : {false, true}) {
      const int ticksBefore = ticks;
      checker->CheckNow(interactive);
      ASSERT_TRUE(WaitForReports(interactive ? 2 : 1));
      EXPECT_GT(ticks, ticksBefore) << "the user-interface thread handled its events while the check ran";
    }
    // One failure message per check: silent checks report a failed download too.
    ASSERT_EQ(shown_.size(), 2u);
    for (const TShown& shown : shown_) {
      EXPECT_EQ(shown.icon, QMessageBox::Critical);
      EXPECT_EQ(shown.text, FailureText(*checker));
    }
    EXPECT_TRUE(opened_.empty());
    // Completed of 0 means the trickled body was never fully sent: the check gave up without
    // waiting for it.
    if (c.served.trickleMs > 0) {
      EXPECT_EQ(server.Completed(), 0) << "the check waited for the whole trickled answer";
    }
  }
}

TEST_F(VersionCheck, ASecondCheckWaitsForTheFirstToReport) {
  TLocalHttpsServer server(*local_);
  TServedAnswer slowNewer{"2.4.0.0"};
  // The delay keeps the first download running while the second CheckNow is called.
  slowNewer.delayMs = 300;
  server.SetAnswers({slowNewer, {"2.3.1.0"}});
  auto checker = MakeChecker(Local(server));

  checker->CheckNow(false);
  checker->CheckNow(true);  // no event is handled in between: only this call can have reported the first
  // The first check's offer was shown during the second CheckNow, before that call returned.
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.startsWith("There is a new version 2.4.0.0 "));
  EXPECT_EQ(reported_, 1);

  ASSERT_TRUE(WaitForReports(2));
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].text, "You already have the latest version 2.3.1.0 of this program");
  QApplication::processEvents();  // the first download's own "done" finds nothing left to report
  EXPECT_EQ(reported_, 2);
  EXPECT_EQ(server.Requests().size(), 2);
}

TEST_F(VersionCheck, FreeingTheCheckerWaitsForTheRunningCheckAndDropsItsReport) {
  TLocalHttpsServer server(*local_);
  TServedAnswer slow{"9.0.0.0"};
  slow.delayMs = 300;
  server.SetAnswers({slow});
  auto checker = MakeChecker(Local(server));
  checker->CheckNow(true);
  // The delay is 300 ms, yet the answer has been served by the time reset returns. The destructor
  // waited for the running download.
  checker.reset();
  EXPECT_EQ(server.Answered(), 1) << "the checker went before its download had its answer";
  // Any report queued by the freed checker would run here. The test expects none to be shown or
  // counted.
  QApplication::processEvents();
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(reported_, 0);
}

TEST_F(VersionCheck, WithoutAServerNothingIsAskedAndOnlyTheUserIsTold) {
  auto checker = MakeChecker({"", "https://downloads.invalid/", "Quillworks"});
  // An empty server address leaves the checker unconfigured.
  EXPECT_FALSE(checker->Configured());
  // A silent check without a server shows nothing, yet still counts as reported, as the final
  // count shows.
  checker->CheckNow(false);
  EXPECT_TRUE(shown_.empty());
  checker->CheckNow(true);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].icon, QMessageBox::Information);
  EXPECT_EQ(shown_[0].text,
            "No update server is configured, so Sonvale Audio Editor can not check for a newer version.");
  // Both checks were reported, the silent one and the interactive one.
  EXPECT_EQ(reported_, 2);
}

TEST(VersionNumber, WeighsAndComparesLikeThePublishedRule) {
  struct Case {
    const char* remote;
    const char* own;
    // nullopt stands for a version that cannot be weighed, unlike false, which means weighed and
    // not newer.
    std::optional<bool> newer;
  };
  const Case cases[] = {
      {"2.3.2.0", "2.3.1.0", true},
      {"2.3.1.0", "2.3.1.0", false},
      {"2.4.0.0", "2.3.1.0", true},     // 2,040,000 against 2,030,100
      {"2.0.0.0", "1.99.0.0", true},    // 2,000,000 against 1,990,000
      {"1.1.0.0", "1.0.150.0", false},  // 1,010,000 against 1,015,000: a part of 100 reaches up
      {"2.3.1.0", "2.3.2.0", false},
      {"10.0.0.0", "9.99.99.99", true},
      {"2.4", "2.3.1.0", true},  // missing parts weigh 0
      {"0.1.0.0", "0.1.0", false},
      {"2.3.1.0.7", "2.3.1.0", false},  // a fifth part does not count
      {"Not found", "2.3.1.0", false},  // no dot: never newer
      {"3", "2.3.1.0", false},
      {"9.0.0.0", "2", false},  // an own version without a dot
      {"2.x.0.0", "2.3.1.0", std::nullopt},
      {"2..1.0", "2.3.1.0", std::nullopt},
      {"2.3.1.0", "2.3.b.0", std::nullopt},
      {"99999999999.0.0.0", "1.0.0.0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.remote) + " against " + c.own);
    EXPECT_EQ(IsNewerVersion(c.remote, c.own), c.newer);
  }
  // 2×1,000,000 + 3×10,000 + 1×100 + 0 = 2,030,100.
  EXPECT_EQ(VersionWeight("2.3.1.0"), 2'030'100);
  EXPECT_EQ(VersionWeight("1.0.150.0"), 1'015'000);
  // The fifth part, 5, is dropped: 1,000,000 + 20,000 + 300 + 4.
  EXPECT_EQ(VersionWeight("1.2.3.4.5"), 1'020'304);
}

using UpdateSettings = TSettingsSandbox;

TEST_F(UpdateSettings, StartFromTheBuildAndOnlyAChangeIsStored) {
  TConfig cfg;
  TRecentFiles recent;
  // In a fresh sandbox, all three update settings start from the build's defaults.
  LoadSettings(cfg, recent);
  EXPECT_EQ(cfg.updateserver, kDefaultUpdateServer);
  EXPECT_EQ(cfg.updatedownload, kDefaultUpdateDownload);
  EXPECT_EQ(cfg.updatesite, kDefaultUpdateSite);

  SaveSettings(cfg, recent);
  EXPECT_FALSE(Stored("updateserver").isValid()) << "a later build's server must reach this user";

  cfg.updateserver = "updates.example.invalid:8443";
  cfg.updatedownload = "https://example.invalid/get";
  cfg.updatesite = "Example";
  // Values that differ from the defaults are stored and read back unchanged.
  SaveSettings(cfg, recent);
  TConfig loaded;
  LoadSettings(loaded, recent);
  EXPECT_EQ(loaded.updateserver, "updates.example.invalid:8443");
  EXPECT_EQ(loaded.updatedownload, "https://example.invalid/get");
  EXPECT_EQ(loaded.updatesite, "Example");

  // Setting the server back to the build's default removes it from storage. The site name is still
  // changed, so it stays stored.
  loaded.updateserver = kDefaultUpdateServer;
  SaveSettings(loaded, recent);
  EXPECT_FALSE(Stored("updateserver").isValid());
  EXPECT_EQ(Stored("updatesite").toString(), "Example");
}

}  // namespace
}  // namespace sonvale
