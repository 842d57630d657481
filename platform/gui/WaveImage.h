#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::gui {

// A PCM sound found in a RIFF WAVE image; samples points into the image.
struct WaveImage {
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint16_t bitsPerSample;
    std::uint16_t blockAlign;
    std::span<const std::uint8_t> samples; // whole blocks only
};

// The size of the RIFF image that begins at header (the 8 bytes "RIFF" and
// its length field are read): 8 plus the length field, or 0 when the bytes
// do not begin with "RIFF".
std::size_t riffImageSize(const std::uint8_t* header);

// Reads a RIFF WAVE image of uncompressed PCM, 1 or 2 channels, 8 or 16 bits.
// The RIFF length must fit inside image; bytes after the RIFF image are
// ignored. Every chunk must lie inside the RIFF image; a "fmt " and a "data"
// chunk are required (the first of each counts). Anything else, or a format
// that cannot be played, gives nullopt. Never reads outside image.
std::optional<WaveImage> parseWave(std::span<const std::uint8_t> image);

} // namespace platform::gui
