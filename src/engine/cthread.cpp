// CThread: starting the worker, reporting what escapes it, and the hand-over to the user-interface thread.
#include "engine/cthread.h"

#include <future>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/documenthost.h"

namespace sonvale {

CThread::CThread(TWorker worker, TDocumentHost& host) : worker_(std::move(worker)), host_(host) {}

CThread::~CThread() {
  if (thread_.joinable()) thread_.join();
}

void CThread::Start() {
  thread_ = std::thread([this] { Execute(); });
}

void CThread::Execute() {
  // Denormal floats make some filters hundreds of times slower for no audible difference.
#if defined(__SSE__)
  _mm_setcsr(_mm_getcsr() | 0x8040);  // flush-to-zero and denormals-are-zero
#endif
  try {
    worker_(*this);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ReportException(e.what());
  } catch (...) {
    ReportException("Unknown error");
  }
  host_.PostToUi([this] {
    if (OnTerminate) OnTerminate(*this);
  });
}

void CThread::ReportException(const std::string& message) {
  std::promise<void> shown;
  host_.PostToUi([&] {
    ReturnValue = -1;
    host_.ShowMessage(TMessageKind::Error, "Sonvale Audio Editor", message);
    shown.set_value();
  });
  shown.get_future().wait();
}

}  // namespace sonvale
