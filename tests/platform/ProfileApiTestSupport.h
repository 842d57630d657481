/*
 * Gives each test its own new folder and a path inside it for one profile file, which does not
 * exist until a test creates it. Tests write raw bytes there or go through the profile calls, then
 * compare the returned text or the raw file. All helpers that take no path share that one path,
 * which is set up before the test body and removed after it.
 */
#pragma once

#include "platform/ProfileApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A temporary folder per test, with helpers to put a profile's bytes in place
// and to read them back.
class ProfileFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nuvik-profile-XXXXXX").string();
        // mkdtemp fills in the X characters inside pattern itself, so pattern holds the real
        // folder name from here on.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = (m_folder / "Nuvik.ini").string();
    }

    void TearDown() override
    {
        std::error_code ignored;
        // A test may have taken rights away from the folder, so the owner's are restored first;
        // otherwise the removal could fail.
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }

    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string readBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void put(const std::string& bytes) const { writeBytes(m_path, bytes); }
    std::string bytes() const { return readBytes(m_path); }

    // GetPrivateProfileStringA into a buffer of nSize bytes, as text.
    std::string get(const char* section, const char* key, const char* fallback = "",
                    DWORD nSize = 256) const
    {
        // The 0x7f filler makes the check below prove that the call wrote the terminator. The
        // extra byte keeps index n in range even when n equals nSize.
        std::string buffer(nSize + 1, '\x7f');
        const DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer.data(), nSize,
                                                 m_path.c_str());
        EXPECT_EQ(buffer[n], '\0');
        return buffer.substr(0, n);
    }

    BOOL set(const char* section, const char* key, const char* value) const
    {
        return WritePrivateProfileStringA(section, key, value, m_path.c_str());
    }

    std::filesystem::path m_folder;
    std::string m_path;
};
