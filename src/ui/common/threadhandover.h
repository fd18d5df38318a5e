// Hand-overs between threads that go through Qt, described to ThreadSanitizer.
//
// Qt's event queue, QMutex and QThread::wait synchronise with futexes and atomics inside the Qt libraries.
// A Qt that is not built with the sanitizer (the distribution's) hides them from it, so data handed to
// another thread through a queued call looks unsynchronised although it is not. The thread that hands data
// over calls HandOverRelease(token) after its last write and before it posts or finishes; the thread that
// takes the data calls HandOverAcquire(token) before its first read, with the same token (an address that
// belongs to this one hand-over). Outside a ThreadSanitizer build both do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define SONVALE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SONVALE_TSAN 1
#endif
#endif

#ifdef SONVALE_TSAN
extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
}
#endif

namespace sonvale {

inline void HandOverRelease([[maybe_unused]] const void* token) {
#ifdef SONVALE_TSAN
  __tsan_release(const_cast<void*>(token));
#endif
}

inline void HandOverAcquire([[maybe_unused]] const void* token) {
#ifdef SONVALE_TSAN
  __tsan_acquire(const_cast<void*>(token));
#endif
}

}  // namespace sonvale
