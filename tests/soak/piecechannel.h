// One channel of the model of a long document: a list of pieces, each a stretch of the generated original
// signal, of silence, or of an immutable buffer that an edit produced. Copying a channel copies the list, so
// the model can keep every version the document keeps without holding minutes of audio per version.
// Positions are frames from the channel's start; ranges are [from, to), `to` clipped to the channel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sonvale::testing {

class TPieceChannel {
 public:
  // The original signal: the sample at frame `frame` of the untouched document.
  using TOriginal = std::function<float(int64_t frame)>;

  TPieceChannel(int64_t length, TOriginal original) : original_(std::move(original)) {
    if (length > 0) pieces_.push_back({nullptr, Kind::Original, 0, length});
  }

  int64_t size() const {
    int64_t total = 0;
    for (const Piece& piece : pieces_) total += piece.length;
    return total;
  }

  // Writes frames [from, to) into out[0], out[stride], ... (zeros past the end).
  void Read(int64_t from, int64_t to, float* out, int stride) const {
    int64_t at = 0;
    for (const Piece& piece : pieces_) {
      const int64_t lo = std::max(from, at);
      const int64_t hi = std::min(to, at + piece.length);
      for (int64_t f = lo; f < hi; ++f) out[(f - from) * stride] = piece.Sample(f - at, original_);
      at += piece.length;
      if (at >= to) return;
    }
    for (int64_t f = std::max(from, at); f < to; ++f) out[(f - from) * stride] = 0.0f;
  }

  std::vector<float> Slice(int64_t from, int64_t to) const {
    to = std::max(from, std::min(to, size()));
    std::vector<float> out(static_cast<size_t>(to - from));
    Read(from, to, out.data(), 1);
    return out;
  }

  // Replaces [from, to) with `mid`.
  void Splice(int64_t from, int64_t to, std::vector<float> mid) {
    const int64_t n = static_cast<int64_t>(mid.size());
    Replace(from, to, {std::make_shared<const std::vector<float>>(std::move(mid)), Kind::Buffer, 0, n});
  }

  // Replaces [from, to) with `frames` frames of silence.
  void SpliceSilence(int64_t from, int64_t to, int64_t frames) {
    Replace(from, to, {nullptr, Kind::Silence, 0, frames});
  }

  // Pads the channel with silence up to `length` frames.
  void PadTo(int64_t length) {
    const int64_t now = size();
    if (length > now) SpliceSilence(now, now, length - now);
  }

  size_t PieceCount() const { return pieces_.size(); }

  // Calls use(buffer, bytes) for the buffer of every buffer piece (once per piece: the caller counts shared
  // buffers once).
  template <class TUse>
  void ForEachBuffer(TUse&& use) const {
    for (const Piece& piece : pieces_) {
      if (piece.buffer)
        use(static_cast<const void*>(piece.buffer.get()),
            static_cast<int64_t>(piece.buffer->capacity() * sizeof(float)));
    }
  }

 private:
  enum class Kind { Original, Silence, Buffer };
  struct Piece {
    std::shared_ptr<const std::vector<float>> buffer;
    Kind kind;
    int64_t offset;  // into the buffer, or the original frame of the piece's first frame
    int64_t length;

    float Sample(int64_t i, const TOriginal& original) const {
      switch (kind) {
        case Kind::Original:
          return original(offset + i);
        case Kind::Silence:
          return 0.0f;
        case Kind::Buffer:
          break;
      }
      return (*buffer)[static_cast<size_t>(offset + i)];
    }
  };

  // The pieces of [from, to), cut at both ends.
  std::vector<Piece> Cut(int64_t from, int64_t to) const {
    std::vector<Piece> out;
    int64_t at = 0;
    for (const Piece& piece : pieces_) {
      const int64_t lo = std::max(from, at);
      const int64_t hi = std::min(to, at + piece.length);
      if (lo < hi) {
        Piece part = piece;
        part.offset += lo - at;
        part.length = hi - lo;
        out.push_back(std::move(part));
      }
      at += piece.length;
    }
    return out;
  }

  void Replace(int64_t from, int64_t to, Piece mid) {
    const int64_t length = size();
    to = std::max(from, std::min(to, length));
    std::vector<Piece> next = Cut(0, from);
    if (mid.length > 0) next.push_back(std::move(mid));
    std::vector<Piece> tail = Cut(to, length);
    next.insert(next.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    pieces_ = std::move(next);
  }

  TOriginal original_;
  std::vector<Piece> pieces_;
};

}  // namespace sonvale::testing
