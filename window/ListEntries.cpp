#include "window/ListEntries.h"

#include <utility>

namespace window {

ListEntries::ListEntries(QObject* parent) : QAbstractListModel(parent) {}

void ListEntries::setEntries(std::vector<std::u16string> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const std::u16string& ListEntries::entry(int row) const
{
    static const std::u16string kNone;
    if (row < 0 || static_cast<std::size_t>(row) >= m_entries.size()) {
        return kNone;
    }
    return m_entries[static_cast<std::size_t>(row)];
}

int ListEntries::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant ListEntries::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    return QString::fromStdU16String(entry(index.row()));
}

} // namespace window
