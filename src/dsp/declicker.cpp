// TDeclicker: clicks found where the second difference stands out, replaced by prediction from both sides.
#include "dsp/declicker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonvale {
namespace {

// Autoregressive coefficients a (a[0] = 1) of `order` that best predict x[n] from the samples before it over
// x[order..n), by least squares (the covariance method), which models steady tones far better than the
// autocorrelation method does on short stretches.
std::vector<double> FitAr(const std::vector<double>& x, int order) {
  const int n = static_cast<int>(x.size());
  std::vector<double> R(static_cast<size_t>(order) * order, 0.0), r(order, 0.0);
  double energy = 0;
  for (int t = order; t < n; ++t) {
    energy += x[t] * x[t];
    for (int i = 0; i < order; ++i) {
      r[i] += x[t] * x[t - 1 - i];
      for (int j = 0; j <= i; ++j) R[i * order + j] += x[t - 1 - i] * x[t - 1 - j];
    }
  }
  std::vector<double> a(order + 1, 0.0);
  a[0] = 1;
  if (energy <= 0) return a;
  // Cholesky with a light diagonal load, which keeps the solution stable on pure tones.
  double load = 0;
  for (int i = 0; i < order; ++i) load += R[i * order + i];
  load = load / order * 1e-9 + 1e-20;
  std::vector<double> L(static_cast<size_t>(order) * order, 0.0);
  for (int i = 0; i < order; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = R[i * order + j] + (i == j ? load : 0.0);
      for (int k = 0; k < j; ++k) sum -= L[i * order + k] * L[j * order + k];
      if (i == j) {
        if (sum <= 0) return a;
        L[i * order + i] = std::sqrt(sum);
      } else {
        L[i * order + j] = sum / L[j * order + j];
      }
    }
  }
  std::vector<double> y(order);
  for (int i = 0; i < order; ++i) {
    double sum = r[i];
    for (int k = 0; k < i; ++k) sum -= L[i * order + k] * y[k];
    y[i] = sum / L[i * order + i];
  }
  std::vector<double> c(order);
  for (int i = order - 1; i >= 0; --i) {
    double sum = y[i];
    for (int k = i + 1; k < order; ++k) sum -= L[k * order + i] * c[k];
    c[i] = sum / L[i * order + i];
  }
  for (int i = 0; i < order; ++i) a[i + 1] = -c[i];
  return a;
}

// Continues `past` (oldest first) by `count` samples with the AR model a.
std::vector<double> Predict(std::vector<double> past, const std::vector<double>& a, int count) {
  const int order = static_cast<int>(a.size()) - 1;
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    double value = 0;
    for (int j = 1; j <= order && j <= static_cast<int>(past.size()); ++j)
      value -= a[j] * past[past.size() - j];
    past.push_back(value);
    out.push_back(value);
  }
  return out;
}

}  // namespace

TDeclicker::TDeclicker(int /*sampleRate*/, int channels) : channels_(channels) {}

void TDeclicker::SetParam(int index, float value) {
  switch (index) {
    case 0:
      threshold_ = value;
      break;
    case 1:
      fusion_ = value;
      break;
    case 2:
      burst_ = value;
      break;
    default:
      break;
  }
}

void TDeclicker::Reset() {
  work_.clear();
  history_ = checked_ = 0;
}

void TDeclicker::Repair(int64_t from, int64_t to, int64_t available) {
  const int64_t burst = static_cast<int64_t>(burst_);
  const int64_t fusion = std::max<int64_t>(static_cast<int64_t>(fusion_), 1);
  for (int c = 0; c < channels_; ++c) {
    auto x = [&](int64_t i) { return static_cast<double>(work_[i * channels_ + c]); };
    // The typical size of the second difference, from everything in the buffer.
    std::vector<double> d2;
    for (int64_t i = 2; i < available; ++i) d2.push_back(std::fabs(x(i) - 2 * x(i - 1) + x(i - 2)));
    if (d2.empty()) continue;
    std::vector<double> sorted = d2;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double level = std::max(sorted[sorted.size() / 2], 1e-6) * 1.4826;
    const double limit = threshold_ * level;
    auto flagged = [&](int64_t i) { return i >= 2 && i < available && d2[i - 2] > limit; };

    for (int64_t i = std::max<int64_t>(from, 2); i < to; ++i) {
      if (!flagged(i)) continue;
      // Grow the click while flagged samples follow within the fusion distance.
      int64_t last = i;
      for (int64_t j = i + 1; j < available && j - last <= fusion; ++j) {
        if (flagged(j)) last = j;
      }
      const int64_t start = std::max<int64_t>(i - 1, 1);
      const int64_t end = std::min(last + 1, available);  // exclusive
      i = last;
      if (end - start > burst + 2) continue;  // too long for a click
      const int count = static_cast<int>(end - start);
      std::vector<double> before;
      for (int64_t k = std::max<int64_t>(start - kContext, 0); k < start; ++k) before.push_back(x(k));
      std::vector<double> after;
      for (int64_t k = std::min(end + kContext, available) - 1; k >= end; --k) after.push_back(x(k));
      if (before.size() < static_cast<size_t>(kOrder) * 2) continue;
      const std::vector<double> forward = Predict(before, FitAr(before, kOrder), count);
      std::vector<double> backward;
      if (after.size() >= static_cast<size_t>(kOrder) * 2) {
        backward = Predict(after, FitAr(after, kOrder), count);
        std::reverse(backward.begin(), backward.end());
      }
      for (int k = 0; k < count; ++k) {
        const double w = backward.empty() ? 0.0 : (k + 1.0) / (count + 1.0);
        const double value = forward[k] * (1 - w) + (backward.empty() ? 0.0 : backward[k] * w);
        work_[(start + k) * channels_ + c] = static_cast<float>(value);
      }
    }
  }
}

int64_t TDeclicker::Emit(float* out, int64_t frames) {
  std::memcpy(out, work_.data() + history_ * channels_,
              static_cast<size_t>(frames) * channels_ * sizeof(float));
  history_ += frames;
  // Keep only the context the next repairs need.
  const int64_t drop = std::max<int64_t>(history_ - kContext - 2, 0);
  work_.erase(work_.begin(), work_.begin() + drop * channels_);
  history_ -= drop;
  checked_ -= drop;
  return frames;
}

int64_t TDeclicker::Process(const float* in, float* out, int64_t frames) {
  if (frames <= 0) return Flush(out);
  work_.insert(work_.end(), in, in + frames * channels_);
  const int64_t available = static_cast<int64_t>(work_.size()) / channels_;
  const int64_t ready = available - kLookAhead;
  if (ready <= history_) return 0;
  Repair(checked_, ready, available);
  checked_ = ready;
  return Emit(out, ready - history_);
}

int64_t TDeclicker::Flush(float* out) {
  const int64_t available = static_cast<int64_t>(work_.size()) / channels_;
  if (available <= history_) return 0;
  Repair(checked_, available, available);
  checked_ = available;
  const int64_t frames = Emit(out, available - history_);
  Reset();
  return frames;
}

}  // namespace sonvale
