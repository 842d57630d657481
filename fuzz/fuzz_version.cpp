// Feeds each input to the version functions as a file, as the file display
// texts do: size, read, root block, copy of its 52 bytes; and once more with a
// buffer shorter than the block.
#include "platform/VersionApi.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One file per process, rewritten for every input and removed at exit.
class InputFile {
public:
    InputFile()
    {
        const char* folder = std::getenv("TMPDIR");
        m_path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                 "/fuzz_version-XXXXXX";
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0) {
            std::abort();
        }
    }
    ~InputFile()
    {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const char* write(const std::uint8_t* data, std::size_t size)
    {
        if (::ftruncate(m_fd, 0) != 0) {
            std::abort();
        }
        std::size_t done = 0;
        while (done < size) {
            const ssize_t wrote = ::pwrite(m_fd, data + done, size - done,
                                           static_cast<off_t>(done));
            if (wrote <= 0) {
                std::abort();
            }
            done += static_cast<std::size_t>(wrote);
        }
        return m_path.c_str();
    }

private:
    std::string m_path;
    int m_fd = -1;
};

void queryRoot(const std::vector<std::uint8_t>& block)
{
    void* root = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), "\\", &root, &length) != 0 && length >= 52) {
        std::array<std::uint8_t, 52> info{};
        RtlMoveMemory(info.data(), root, info.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InputFile file;
    const char* path = file.write(data, size);

    DWORD handle = 1;
    const DWORD length = GetFileVersionInfoSizeA(path, &handle);
    if (length == 0) {
        return 0;
    }
    // Exactly the size reported, as callers allocate it, so that any read past
    // the block is caught.
    std::vector<std::uint8_t> block(length, 0);
    if (GetFileVersionInfoA(path, handle, length, block.data()) != 0) {
        queryRoot(block);
    }
    std::vector<std::uint8_t> part(length / 2 + 6, 0);
    if (GetFileVersionInfoA(path, handle, static_cast<DWORD>(part.size()), part.data()) != 0) {
        queryRoot(part);
    }
    return 0;
}
