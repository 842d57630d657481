// Named pipes, sockets, devices and folders where a file is expected: the
// version functions, the file queries and the readers of the profile and the
// list file find out what they are without opening them.
#include "platform/FileIo.h"
#include "platform/FileQuery.h"
#include "platform/ProfileApi.h"
#include "platform/VersionApi.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A child process blocked in open(O_WRONLY) of a named pipe, as a program
// waiting to write into it is. An open for reading, even one that does not
// wait, lets that open through (and the writer then dies of SIGPIPE on its
// first write once the reader is gone).
class BlockedWriter {
public:
    explicit BlockedWriter(const std::string& fifo)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            runChild(fifo.c_str());
        }
    }
    ~BlockedWriter()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    BlockedWriter(const BlockedWriter&) = delete;
    BlockedWriter& operator=(const BlockedWriter&) = delete;

    // Waits (a few seconds at most) until the child sleeps in its open.
    [[nodiscard]] bool waitUntilBlocked() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (sleepsInOpen()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Whether the child's open has gone through, found without a race: a
    // signal whose handler does not restart the call ends an open that still
    // waits with EINTR, while one that a reader released has succeeded (the
    // kernel counts the readers that came, so a reader that has gone since
    // still lets it through). nullopt when the child ended otherwise.
    std::optional<bool> openWentThrough()
    {
        ::kill(m_pid, SIGUSR1);
        int status = 0;
        const pid_t reaped = ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        if (reaped < 0 || !WIFEXITED(status)) {
            return std::nullopt;
        }
        switch (WEXITSTATUS(status)) {
        case kOpened: return true;
        case kInterrupted: return false;
        default: return std::nullopt;
        }
    }

private:
    static constexpr int kOpened = 10;
    static constexpr int kInterrupted = 11;
    static constexpr int kFailed = 12;

    static void ignore(int) {}

    // Only async-signal-safe calls after the fork.
    [[noreturn]] static void runChild(const char* fifo)
    {
        struct sigaction action {};
        action.sa_handler = ignore;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART
        ::sigaction(SIGUSR1, &action, nullptr);
        ::alarm(60); // ends a child that nobody ends
        const int fd = ::open(fifo, O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::_exit(kOpened);
        }
        ::_exit(errno == EINTR ? kInterrupted : kFailed);
    }

    // Asleep (state S) and, where the kernel shows it, in openat.
    bool sleepsInOpen() const
    {
        const std::string proc = "/proc/" + std::to_string(m_pid);
        std::ifstream stat(proc + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') {
            return false;
        }
        std::ifstream syscall(proc + "/syscall");
        long number = -1;
        if (!(syscall >> number)) {
            return true;
        }
        return number == SYS_openat || number == SYS_open;
    }

    pid_t m_pid = -1;
};

class NonRegularFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "nuvik-nonregular-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    // A socket file bound in the folder; the descriptor is closed, the file stays.
    std::string socketFile(const std::string& name) const
    {
        const std::string where = path(name);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(where.size(), sizeof(address.sun_path));
        std::strncpy(address.sun_path, where.c_str(), sizeof(address.sun_path) - 1);
        const platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        EXPECT_TRUE(fd.valid());
        EXPECT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        return where;
    }

private:
    fs::path m_folder;
};

// Each call that may meet a file that is not a regular one, checked for the answer it gives for
// a file that is no regular file.
struct Operation {
    const char* name;
    std::function<void(const std::string&)> call;
};

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> kOperations = {
        {"GetFileVersionInfoSizeA",
         [](const std::string& p) {
             DWORD handle = 7;
             EXPECT_EQ(GetFileVersionInfoSizeA(p.c_str(), &handle), 0U);
             EXPECT_EQ(handle, 0U);
         }},
        {"GetFileVersionInfoA",
         [](const std::string& p) {
             std::array<std::uint8_t, 256> buffer{};
             EXPECT_EQ(GetFileVersionInfoA(p.c_str(), 0, buffer.size(), buffer.data()), 0);
         }},
        {"file queries",
         [](const std::string& p) {
             EXPECT_TRUE(platform::fileLength(p).has_value());
             EXPECT_TRUE(platform::fileModifiedTime(p).has_value());
             EXPECT_EQ(platform::fileAttributes(p), 32U);
         }},
        {"openRegularFile",
         [](const std::string& p) {
             struct stat status {};
             errno = 0;
             EXPECT_FALSE(platform::openRegularFile(AT_FDCWD, p.c_str(), &status).valid());
             EXPECT_EQ(errno, EINVAL);
         }},
        {"readRegularFile",
         [](const std::string& p) {
             EXPECT_FALSE(platform::readRegularFile(AT_FDCWD, p.c_str()).has_value());
         }},
        {"profile read",
         [](const std::string& p) {
             std::array<char, 16> out{};
             EXPECT_EQ(GetPrivateProfileStringA("Locate", "Left", "none", out.data(), out.size(),
                                                p.c_str()),
                       4U);
             EXPECT_STREQ(out.data(), "none");
         }},
        {"profile write",
         [](const std::string& p) {
             EXPECT_EQ(WritePrivateProfileStringA("Locate", "Left", "1", p.c_str()), 0);
         }},
    };
    return kOperations;
}

TEST_F(NonRegularFileTest, AWriterWaitingOnANamedPipeStaysWaiting)
{
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), path("link").c_str()), 0);

    for (const char* target : {"pipe", "link"}) {
        for (const Operation& op : operations()) {
            SCOPED_TRACE(std::string(target) + ": " + op.name);
            BlockedWriter writer(fifo);
            ASSERT_TRUE(writer.waitUntilBlocked());
            op.call(path(target));
            EXPECT_EQ(writer.openWentThrough(), false);
            struct stat status {};
            ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
            EXPECT_TRUE(S_ISFIFO(status.st_mode));
        }
    }
}

// The check above sees the fault it guards against: an open for reading that
// does not wait, closed at once, lets the writer through.
TEST_F(NonRegularFileTest, AnOpenForReadingReleasesTheWriter)
{
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    BlockedWriter writer(fifo);
    ASSERT_TRUE(writer.waitUntilBlocked());
    ASSERT_TRUE(platform::UniqueFd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)).valid());
    EXPECT_EQ(writer.openWentThrough(), true);
}

TEST_F(NonRegularFileTest, SocketsDevicesAndFoldersAreNoFiles)
{
    const std::string socket = socketFile("socket");
    ASSERT_EQ(::symlink(socket.c_str(), path("socket-link").c_str()), 0);
    fs::create_directory(path("folder"));
    const struct {
        const char* name;
        std::string path;
        std::uint32_t attributes;
    } kCases[] = {
        // open() of a socket file fails with ENXIO; EINVAL shows that its type
        // was found first.
        {"socket", socket, 32},
        {"link to a socket", path("socket-link"), 32},
        {"character device", "/dev/null", 32 + (::access("/dev/null", W_OK) == 0 ? 0U : 1U)},
        {"folder", path("folder"), 16},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileVersionInfoSizeA(c.path.c_str(), nullptr), 0U);
        std::array<std::uint8_t, 256> buffer{};
        EXPECT_EQ(GetFileVersionInfoA(c.path.c_str(), 0, buffer.size(), buffer.data()), 0);
        EXPECT_EQ(platform::fileAttributes(c.path), c.attributes);
        errno = 0;
        EXPECT_FALSE(platform::openRegularFile(AT_FDCWD, c.path.c_str()).valid());
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(platform::readRegularFile(AT_FDCWD, c.path.c_str()).has_value());
    }
}

TEST_F(NonRegularFileTest, ARegularFileIsStillOpenedAndRead)
{
    const std::string file = path("plain.ini");
    std::ofstream(file, std::ios::binary) << "[Locate]\r\nLeft=5\r\n";
    ASSERT_EQ(::symlink(file.c_str(), path("link.ini").c_str()), 0);
    ASSERT_EQ(::symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);

    for (const char* name : {"plain.ini", "link.ini"}) {
        SCOPED_TRACE(name);
        struct stat status {};
        const platform::UniqueFd fd = platform::openRegularFile(AT_FDCWD, path(name).c_str(), &status);
        ASSERT_TRUE(fd.valid());
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_size, 18);
        EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_ACCMODE, O_RDONLY);
        EXPECT_NE(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);
        std::array<char, 8> head{};
        EXPECT_EQ(::read(fd.get(), head.data(), head.size()), 8);
        EXPECT_EQ(std::string(head.data(), head.size()), "[Locate]");

        const auto whole = platform::readRegularFile(AT_FDCWD, path(name).c_str());
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(whole->bytes, "[Locate]\r\nLeft=5\r\n");
        EXPECT_TRUE(whole->stable);
    }

    // Relative to a folder descriptor, as the writers read the file they replace.
    const platform::UniqueFd folder(::open(path("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());
    EXPECT_TRUE(platform::openRegularFile(folder.get(), "plain.ini").valid());

    errno = 0;
    EXPECT_FALSE(platform::openRegularFile(AT_FDCWD, path("dangling").c_str()).valid());
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(platform::openRegularFile(AT_FDCWD, path("missing").c_str()).valid());
    EXPECT_EQ(errno, ENOENT);
}

// Read permission is checked when the file is opened for reading, as before,
// although naming it without opening it needs none. Root, who may read any
// file, tries it as the user nobody in a child process.
TEST_F(NonRegularFileTest, AFileThisUserMayNotReadIsNotOpened)
{
    const std::string file = path("secret.ini");
    std::ofstream(file, std::ios::binary) << "x";
    ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
    ASSERT_EQ(::chmod(path("").c_str(), 0711), 0);
    const auto attempt = [&file] {
        errno = 0;
        const bool opened = platform::openRegularFile(AT_FDCWD, file.c_str()).valid();
        return !opened && errno == EACCES;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(attempt());
        return;
    }
    constexpr uid_t kNobody = 65534;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(!dropped ? 2 : attempt() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
