#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace window {

// The entries of the list box: one row per text, in the order given, shown
// as the text itself. The rows are converted for display only when a view
// asks for them, so a list of 10,000 names holds them once.
class ListEntries : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ListEntries(QObject* parent = nullptr);

    // Replaces every row; views lose their selection and current row.
    void setEntries(std::vector<std::u16string> entries);
    // The text of row; the empty text for a row that does not exist.
    const std::u16string& entry(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::u16string> m_entries;
};

} // namespace window
