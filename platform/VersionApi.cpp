#include "platform/VersionApi.h"

#include "platform/FileIo.h"
#include "platform/PeReader.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

// The root block's key, "VS_VERSION_INFO" in UTF-16 with its terminator; its
// value (the VS_FIXEDFILEINFO) follows at the next 32-bit boundary.
constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";
constexpr std::size_t kRootKeyBytes = sizeof(kRootKey);
constexpr std::size_t kRootValueOffset =
    (platform::kVersionBlockHeaderSize + kRootKeyBytes + 3) & ~std::size_t{3};
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BDU;

// Only a regular file is opened: its type is found first, so a named pipe,
// a socket or a device is never opened (opening a named pipe would release a
// writer waiting for a reader, which then fails on its first write).
platform::UniqueFd openReadOnly(const char* path)
{
    return platform::openRegularFile(AT_FDCWD, path);
}

std::optional<platform::VersionBlockPlace> findBlock(const platform::UniqueFd& file)
{
    if (!file.valid()) {
        return std::nullopt;
    }
    return platform::findVersionBlock(file.get());
}

} // namespace

DWORD GetFileVersionInfoSizeA(const char* lptstrFilename, DWORD* lpdwHandle)
{
    if (lpdwHandle != nullptr) {
        *lpdwHandle = 0;
    }
    if (lptstrFilename == nullptr) {
        return 0;
    }
    const auto file = openReadOnly(lptstrFilename);
    const auto place = findBlock(file);
    return place ? place->length : 0;
}

BOOL GetFileVersionInfoA(const char* lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen,
                         void* lpData)
{
    if (lptstrFilename == nullptr || lpData == nullptr || dwLen < platform::kVersionBlockHeaderSize) {
        return 0;
    }
    const auto file = openReadOnly(lptstrFilename);
    const auto place = findBlock(file);
    if (!place) {
        return 0;
    }
    const std::uint16_t count =
        static_cast<std::uint16_t>(std::min<DWORD>(dwLen, place->length));
    if (!platform::readAt(file.get(), place->offset, lpData, count)) {
        return 0;
    }
    // VerQueryValueA knows the block only by its own length field, so the copy
    // never claims more bytes than the buffer holds: a buffer shorter than the
    // block (which Windows fills with the block's first bytes), or a file that
    // changed since it was looked at, leaves a shorter but consistent block.
    auto* bytes = static_cast<std::uint8_t*>(lpData);
    if (platform::loadLe16(bytes) > count) {
        bytes[0] = static_cast<std::uint8_t>(count & 0xFF);
        bytes[1] = static_cast<std::uint8_t>(count >> 8);
    }
    return 1;
}

BOOL VerQueryValueA(const void* pBlock, const char* lpSubBlock, void** lplpBuffer, UINT* puLen)
{
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr || puLen == nullptr ||
        std::strcmp(lpSubBlock, "\\") != 0) {
        return 0;
    }
    const auto* block = static_cast<const std::uint8_t*>(pBlock);
    const std::uint16_t length = platform::loadLe16(block);
    const std::uint16_t valueLength = platform::loadLe16(block + 2);
    if (length < kRootValueOffset + sizeof(kFixedFileInfoSignature) ||
        valueLength < sizeof(kFixedFileInfoSignature) ||
        valueLength > length - kRootValueOffset) {
        return 0;
    }
    for (std::size_t i = 0; i < std::size(kRootKey); ++i) {
        if (platform::loadLe16(block + platform::kVersionBlockHeaderSize + 2 * i) != kRootKey[i]) {
            return 0;
        }
    }
    if (platform::loadLe32(block + kRootValueOffset) != kFixedFileInfoSignature) {
        return 0;
    }
    // The Windows signature hands out a writable pointer into the caller's block.
    *lplpBuffer = const_cast<std::uint8_t*>(block + kRootValueOffset);
    *puLen = valueLength;
    return 1;
}

void RtlMoveMemory(void* Destination, const void* Source, std::size_t Length)
{
    if (Length != 0) {
        std::memmove(Destination, Source, Length);
    }
}
