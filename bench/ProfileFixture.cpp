/*
 * Generates profile text from the record index alone, so every run and every benchmark meets the
 * same data. recordText takes its section name from recordName, and writeProfileFile joins the
 * records in index order, which lets a caller look up index records - 1 as the last section.
 * Beside that stand a plain file rewrite to compare with and a short wait.
 */
#include "ProfileFixture.h"

#include "platform/Cp932.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

std::string recordName(int index)
{
    // The index is part of both kinds of name and keeps them distinct when the four Japanese ones
    // repeat: 13 gives 表計算13.doc, 9999 gives document_9999.xls.
    if (index % 10 != 3)
        return "document_" + std::to_string(index) + (index % 3 == 0 ? ".xls" : ".txt");
    // U+30BD and U+8868 end in 0x5C, U+30BC in 0x5B.
    static const char16_t* const kNames[] = {u"ソフト資料", u"表計算", u"ゼミ報告書", u"会議メモ"};
    std::u16string name = kNames[(index / 10) % 4];
    for (const char c : std::to_string(index))
        name += static_cast<char16_t>(c);
    name += u".doc";
    return platform::toCp932(name);
}

std::string recordText(int index)
{
    const std::string name = recordName(index);
    const std::string number = std::to_string(index);
    // The remainders hold day (10 to 27) and minute (10 to 59) at two digits. Record 9999 has Size
    // 1000 + 369963 = 370963.
    return "[" + name + "]\r\n" +
           "Pass=/home/user/Documents/projects/catalogue-" + number + "/archive/" + name + "\r\n" +
           "Name=" + name + "\r\n" +
           "Size=" + std::to_string(1000 + index * 37 % 900000) + "\r\n" +
           "Date=26/12/" + std::to_string(10 + index % 18) + " 10:" + std::to_string(10 + index % 50) +
           ":00\r\n" +
           "Type=-A--\r\n" +
           "Ver=1.0." + std::to_string(index % 10) + ".0\r\n" +
           "Sei=1.0.0.0\r\n" +
           "Doc=Memo for record " + number + ": checked, filed and sent back to its owner today\r\n";
}

void writeProfileFile(const std::filesystem::path& path, int records)
{
    std::string text;
    for (int i = 0; i < records; ++i)
        text += recordText(i);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool plainAtomicRewrite(const std::filesystem::path& path, const std::string& bytes)
{
    const std::string temp = path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // A short write counts as a failure. The flush comes before the rename, so path is not
    // switched to data still waiting to reach the disk.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())
                         && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0)
        return false;
    // The rename changes the folder, which needs its own flush; a false from here on leaves path
    // already replaced.
    const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    return flushed;
}

void letFileSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

} // namespace bench
