#include "ProfileFixture.h"

#include "platform/Cp932.h"

#include <cstdlib>
#include <fstream>

namespace bench {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nuvik-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string recordName(int index)
{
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

} // namespace bench
