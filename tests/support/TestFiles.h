#pragma once

#include "platform/Application.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

// A new folder under the system's temporary folder, removed with everything
// in it when the object goes (write bits are restored first, so a test may
// take them away).
class TempFolder {
public:
    explicit TempFolder(std::string_view stem = "nuvik")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A temporary folder that stands in for the executable's: while the object
// lives the executable is <folder>/Nuvik, so the profile is <folder>/Nuvik.ini
// and the list file <folder>/Nuvik.dat.
class ExecutableFolder : public TempFolder {
public:
    explicit ExecutableFolder(std::string_view stem = "nuvik") : TempFolder(stem)
    {
        platform::overrideExecutablePath((path() / "Nuvik").string());
    }
    ~ExecutableFolder() { platform::overrideExecutablePath({}); }
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs check in a child process under the ordinary user "nobody" when the
// tests run as root (permission bits do not stop root), else in this process;
// true when check returned true.
inline bool runAsOrdinaryUser(const std::function<bool()>& check)
{
    if (::geteuid() != 0) {
        return check();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

} // namespace testsupport
