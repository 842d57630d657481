#include "profile/IniBatch.h"

#include "platform/ProfileApi.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using profile::GetIniInteger;
using profile::GetIniString;
using profile::IniBatch;
using profile::SetIniString;

struct Write {
    std::u16string section;
    std::u16string key;
    std::u16string value;
};

class IniBatchTest : public ::testing::Test {
protected:
    fs::path profilePath() const { return m_exe.path() / "Nuvik.ini"; }
    std::string bytes() const { return testsupport::readFile(profilePath()); }
    void put(const std::string& text) const { testsupport::writeFile(profilePath(), text); }

    ino_t inode() const
    {
        struct stat st {};
        return ::stat(profilePath().c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // What the writes make of start when each is its own write.
    std::string separately(const std::string& start, const std::vector<Write>& writes) const
    {
        if (start.empty())
            fs::remove(profilePath());
        else
            put(start);
        for (const auto& w : writes)
            EXPECT_TRUE(SetIniString(w.section, w.key, w.value));
        return fs::exists(profilePath()) ? bytes() : std::string();
    }

    testsupport::ExecutableFolder m_exe{"nuvik-inibatch"};
};

TEST_F(IniBatchTest, OneReplaceWithTheBytesOfTheSeparateWrites)
{
    const std::string kRecords = "; kept\r\n[a.txt]\r\nPass=/old/a.txt\r\nName=a.txt\r\nSize=1\r\n"
                                 "[Locate]\nx=10\ny=20\n[b.txt]\r\nName=b.txt";
    const struct {
        const char* name;
        std::string start; // empty: no file
        std::vector<Write> writes;
    } kCases[] = {
        {"new record at the end",
         kRecords,
         {{u"c.txt", u"Pass", u"/home/c.txt"}, {u"c.txt", u"Name", u"c.txt"},
          {u"c.txt", u"Size", u"12"}, {u"c.txt", u"Date", u"26/12/31"}, {u"c.txt", u"Type", u"-A--"},
          {u"c.txt", u"Ver", u"1.0"}, {u"c.txt", u"Sei", u"1.0"}, {u"c.txt", u"Doc", u""}}},
        {"changed keys of an earlier record",
         kRecords,
         {{u"A.TXT", u"pass", u"/new/a.txt"}, {u"a.txt", u"Size", u"2,048"}, {u"a.txt", u"Date", u"x"}}},
        {"place in LF lines", kRecords, {{u"Locate", u"x", u"-15"}, {u"Locate", u"y", u"300"}}},
        {"first start without a file", "", {{u"Locate", u"x", u"0"}, {u"Locate", u"y", u"0"}}},
        {"one key twice, then its old value", kRecords,
         {{u"b.txt", u"Doc", u"  memo"}, {u"b.txt", u"Doc", u"\"q\""}, {u"a.txt", u"Size", u"1"}}},
    };
    for (const auto& c : kCases) {
        // A file changed just now is read again at the commit; an older one is
        // taken as the batch first read it.
        for (const bool settled : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (settled ? ", file settled" : ", file just written"));
            const std::string expected = separately(c.start, c.writes);

            if (c.start.empty())
                fs::remove(profilePath());
            else
                put(c.start);
            if (settled)
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const ino_t before = inode();
            {
                IniBatch batch;
                for (const auto& w : c.writes) {
                    EXPECT_TRUE(SetIniString(w.section, w.key, w.value));
                    // Reads see the pending writes; the file is not touched yet.
                    EXPECT_EQ(GetIniString(w.section, w.key, u"missing"), w.value);
                }
                EXPECT_EQ(inode(), before);
                EXPECT_EQ(fs::exists(profilePath()) ? bytes() : std::string(), c.start);
                EXPECT_TRUE(batch.commit());
            }
            EXPECT_EQ(bytes(), expected);
            EXPECT_EQ(GetIniString(c.writes.back().section, c.writes.back().key, u"missing"),
                      c.writes.back().value);
        }
    }
}

TEST_F(IniBatchTest, WritesNothingWhenNothingChanges)
{
    put("[Locate]\r\nx=10\r\ny=20\r\n");
    // A file changed just now is read again under the lock before the batch
    // can tell; once settled, the batch sees at once that nothing changed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const ino_t before = inode();
    {
        IniBatch batch;
        EXPECT_TRUE(SetIniString(u"Locate", u"x", u"10"));
        EXPECT_EQ(GetIniInteger(u"Locate", u"y", 0), 20);
    }
    EXPECT_EQ(inode(), before);
    EXPECT_FALSE(fs::exists(m_exe.path() / ".Nuvik.ini.lock"));
}

TEST_F(IniBatchTest, InnerBatchJoinsTheOuterOne)
{
    put("[s]\r\nk=1\r\n");
    {
        IniBatch outer;
        SetIniString(u"s", u"a", u"1");
        {
            IniBatch inner;
            SetIniString(u"s", u"b", u"2");
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_EQ(bytes(), "[s]\r\nk=1\r\n");
        EXPECT_EQ(GetIniString(u"s", u"b", u""), u"2");
    }
    EXPECT_EQ(bytes(), "[s]\r\nk=1\r\na=1\r\nb=2\r\n");
    // After the commit every write is its own replace again.
    EXPECT_TRUE(SetIniString(u"s", u"k", u"3"));
    EXPECT_EQ(bytes(), "[s]\r\nk=3\r\na=1\r\nb=2\r\n");
}

TEST_F(IniBatchTest, ChangeByAnotherWriterMeanwhileIsKept)
{
    const std::string kStart = "[a]\r\nk=1\r\n[b]\r\nk=1\r\n";
    const std::string kOther = "[a]\r\nk=changed elsewhere\r\n[b]\r\nk=1\r\n[c]\r\nk=new\r\n";
    const struct {
        const char* name;
        bool renameOver; // another program's atomic replace, or a write in place
    } kCases[] = {{"renamed over", true}, {"rewritten in place", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(kStart);
        {
            IniBatch batch;
            SetIniString(u"b", u"k", u"2");
            SetIniString(u"d", u"k", u"3");
            if (c.renameOver) {
                testsupport::writeFile(m_exe.path() / "other", kOther);
                fs::rename(m_exe.path() / "other", profilePath());
            } else {
                put(kOther);
            }
            EXPECT_TRUE(batch.commit());
        }
        EXPECT_EQ(bytes(), "[a]\r\nk=changed elsewhere\r\n[b]\r\nk=2\r\n[c]\r\nk=new\r\n[d]\r\nk=3\r\n");
    }
    // A write of the value the file held when the action began: the action's
    // writes come after the other writer's change, as separate writes would.
    put("[s]\r\nk=1\r\n");
    {
        IniBatch batch;
        SetIniString(u"s", u"k", u"1");
        put("[s]\r\nk=2\r\n");
    }
    EXPECT_EQ(bytes(), "[s]\r\nk=1\r\n");
}

TEST_F(IniBatchTest, FailedCommitLeavesTheFileAndReadsGiveWhatItHolds)
{
    put("[s]\r\nk=old\r\n");
    // Readable by everyone, writable by nobody but root.
    fs::permissions(m_exe.path(), fs::perms::owner_read | fs::perms::owner_exec
                                      | fs::perms::group_read | fs::perms::group_exec
                                      | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(testsupport::runAsOrdinaryUser([] {
        IniBatch batch;
        const bool applied = SetIniString(u"s", u"k", u"new") && SetIniString(u"t", u"k", u"new");
        const bool pendingRead = GetIniString(u"s", u"k", u"") == u"new";
        return applied && pendingRead && !batch.commit() && GetIniString(u"s", u"k", u"") == u"old"
            && GetIniString(u"t", u"k", u"none") == u"none";
    }));
    EXPECT_EQ(bytes(), "[s]\r\nk=old\r\n");
}

// The record that the kill test's writer stores under name, in round.
std::vector<Write> record(const std::u16string& name, unsigned round)
{
    const std::u16string r(round % 9 + 1, u'+');
    return {{name, u"Pass", u"/home/user/" + name + r}, {name, u"Name", name},
            {name, u"Size", r}, {name, u"Date", u"26/12/31 " + r}, {name, u"Type", u"-A--"},
            {name, u"Ver", u"1.0" + r}, {name, u"Sei", u"1.0"}, {name, u"Doc", u""}};
}

TEST_F(IniBatchTest, KilledWriterLeavesEachRecordWholeOrAbsent)
{
    std::string start;
    for (int r = 0; r < 200; ++r)
        start += "[old" + std::to_string(r) + "]\r\nName=old\r\nDoc=" + std::string(200, 'm') + "\r\n";
    put(start);
    std::mt19937 random(31);
    int recordsSeen = 0;
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each action writes the eight keys of a record, as a drop of a
            // new file does, and a later one rewrites them.
            for (unsigned i = 0;; ++i) {
                const std::u16string name = u"new" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
                IniBatch batch;
                for (const auto& w : record(name, i))
                    SetIniString(w.section, w.key, w.value);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        for (int n = 0; n < 26; ++n) {
            const std::u16string name = u"new" + std::u16string(1, static_cast<char16_t>(u'a' + n));
            std::string keys(1024, '\0');
            const DWORD got = GetPrivateProfileSectionA(
                std::string(name.begin(), name.end()).c_str(), keys.data(), 1024,
                profilePath().c_str());
            if (got == 0)
                continue;
            ++recordsSeen;
            // Whole: the eight keys of one round, in their order.
            const std::u16string size = GetIniString(name, u"Size", u"");
            ASSERT_FALSE(size.empty()) << "round " << round;
            std::string expected;
            for (const auto& w : record(name, static_cast<unsigned>(size.size() - 1)))
                expected += std::string(w.key.begin(), w.key.end()) + "=" +
                            std::string(w.value.begin(), w.value.end()) + '\0';
            ASSERT_EQ(keys.substr(0, got), expected) << "round " << round;
        }
        // The records written before stay as they were.
        EXPECT_EQ(bytes().substr(0, start.size()), start) << "round " << round;
    }
    EXPECT_GT(recordsSeen, 0);
    // The next write clears the temporary file a killed writer left.
    EXPECT_TRUE(SetIniString(u"x", u"k", u"1"));
    EXPECT_FALSE(fs::exists(m_exe.path() / ".Nuvik.ini.tmp"));
}

} // namespace
