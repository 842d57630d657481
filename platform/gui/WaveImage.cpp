/*
 * Finds the playable samples in a RIFF WAVE image without copying them. parseWave checks the outer
 * header, then walks the chunks until it has both a format and a data chunk, in either order.
 * readFormat decides whether the format is accepted, and its limits are what the final cut to
 * whole blocks relies on. The returned span borrows the caller's image, which must outlive it.
 */
#include "platform/gui/WaveImage.h"

#include <cstring>

namespace platform::gui {
namespace {

constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kRiffHeader = 12;
constexpr std::size_t kPcmFormatSize = 16;
constexpr std::uint16_t kWaveFormatPcm = 1;
constexpr std::uint32_t kMaxSamplesPerSec = 384000;

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const std::uint8_t* p)
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the
    // sign bit of an int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool isTag(const std::uint8_t* p, const char (&tag)[5])
{
    return std::memcmp(p, tag, 4) == 0;
}

struct Format {
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint16_t bitsPerSample;
    std::uint16_t blockAlign;
};

std::optional<Format> readFormat(std::span<const std::uint8_t> body)
{
    // The fields read below end at byte 16; a longer body is accepted and its rest ignored.
    if (body.size() < kPcmFormatSize) {
        return std::nullopt;
    }
    const std::uint8_t* p = body.data();
    const Format format{le16(p + 2), le32(p + 4), le16(p + 14), le16(p + 12)};
    // The last test also makes blockAlign non-zero: 16-bit stereo must give 2 * 16 / 8 = 4.
    const bool playable = le16(p) == kWaveFormatPcm
        && (format.channels == 1 || format.channels == 2)
        && (format.bitsPerSample == 8 || format.bitsPerSample == 16)
        && format.samplesPerSec > 0 && format.samplesPerSec <= kMaxSamplesPerSec
        && format.blockAlign == format.channels * format.bitsPerSample / 8;
    return playable ? std::optional<Format>{format} : std::nullopt;
}

} // namespace

std::size_t riffImageSize(const std::uint8_t* header)
{
    if (!isTag(header, "RIFF")) {
        return 0;
    }
    return kChunkHeader + std::size_t{le32(header + 4)};
}

std::optional<WaveImage> parseWave(std::span<const std::uint8_t> image)
{
    if (image.size() < kRiffHeader || !isTag(image.data(), "RIFF")
        || !isTag(image.data() + 8, "WAVE")) {
        return std::nullopt;
    }
    const std::size_t riffLength = le32(image.data() + 4);
    // At least 4 bytes are needed for the "WAVE" tag, which puts end at or beyond the first chunk
    // offset.
    if (riffLength < 4 || riffLength > image.size() - kChunkHeader) {
        return std::nullopt;
    }
    const std::size_t end = kChunkHeader + riffLength;

    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    std::size_t offset = kRiffHeader;
    // offset never exceeds end here, so the subtraction cannot wrap. The walk stops once both
    // chunks are found; later ones are not checked.
    while (end - offset >= kChunkHeader && !(format && data)) {
        const std::uint8_t* header = image.data() + offset;
        const std::size_t size = le32(header + 4);
        offset += kChunkHeader;
        // Compared with the bytes left, not by adding size to offset, so a huge size cannot
        // overflow.
        if (size > end - offset) {
            return std::nullopt;
        }
        const auto body = image.subspan(offset, size);
        if (isTag(header, "fmt ") && !format) {
            format = readFormat(body);
            if (!format) {
                return std::nullopt;
            }
        } else if (isTag(header, "data") && !data) {
            data = body;
        }
        // Chunks are padded to an even length; a missing pad at the very end is tolerated.
        offset += size + (size % 2);
        // An unpadded last chunk of 5 bytes puts offset one past end; pulling it back keeps the
        // loop's subtraction from wrapping.
        if (offset > end) {
            offset = end;
        }
    }
    if (!format || !data) {
        return std::nullopt;
    }
    // Done last because the data chunk may come before the format. With 4-byte blocks, 10 bytes
    // are cut to 8.
    const std::size_t whole = data->size() - data->size() % format->blockAlign;
    return WaveImage{format->channels, format->samplesPerSec, format->bitsPerSample,
                     format->blockAlign, data->first(whole)};
}

} // namespace platform::gui
