// Channel masks: a 16-bit set in which bit c selects channel c; 0xFFFF selects every channel.
#pragma once

#include <bit>
#include <cstdint>

namespace sonvale {

using TChannelMask = uint16_t;

inline constexpr TChannelMask kAllChannels = 0xFFFF;

// True when channel ch is selected.
constexpr bool ChannelSelected(TChannelMask mask, int ch) {
  return ch >= 0 && ch < 16 && ((mask >> ch) & 1) != 0;
}

// Number of channels of a document with `channels` channels that the mask selects.
constexpr int SelectedChannelCount(TChannelMask mask, int channels) {
  const unsigned relevant = channels >= 16 ? 0xFFFFu : ((1u << channels) - 1u);
  return std::popcount(static_cast<unsigned>(mask) & relevant);
}

// True when every channel of a document with `channels` channels is selected.
constexpr bool AllChannelsSelected(TChannelMask mask, int channels) {
  return SelectedChannelCount(mask, channels) == channels;
}

constexpr TChannelMask WithChannel(TChannelMask mask, int ch) {
  return static_cast<TChannelMask>(mask | (1u << ch));
}
constexpr TChannelMask WithoutChannel(TChannelMask mask, int ch) {
  return static_cast<TChannelMask>(mask & ~(1u << ch));
}

}  // namespace sonvale
