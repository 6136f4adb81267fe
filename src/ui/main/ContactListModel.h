#pragma once

#include "data/Recordset.h"

#include <QAbstractListModel>
#include <QList>

#include <memory>

class Connection;

// The contact list: one item per contact, in the order of the records it was
// given, with key "ID_" followed by the contact's ID and the contact's name as
// text. The records are read as the view asks for them, a batch at a time, so
// a list of a hundred thousand contacts shows at once.
class ContactListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The item's key ("ID_17").
    static constexpr int KeyRole = Qt::UserRole;
    // Rows read at a time.
    static constexpr int BatchSize = 256;

    explicit ContactListModel(QObject* parent = nullptr);
    ~ContactListModel() override;

    // The single column's title.
    void SetColumnTitle(const QString& Title);

    // Removes every item.
    void Clear();
    // Replaces the items by the contacts of Records (ID and Name columns),
    // reading the first batch at once and the rest when the view asks.
    // Database is the connection Records was opened on, kept while it is read.
    void Load(Recordset&& Records, std::shared_ptr<Connection> Database);

    QString Key(int Row) const;
    // The contact id of a key: every "ID_" removed, the rest as a number.
    // A rest that is not a whole number throws Failure 13 "Type mismatch".
    static qint64 ContactID(const QString& Key);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Item
    {
        qint64 id;
        QString name;
    };

    // Reads up to BatchSize further records into Items.
    QList<Item> ReadBatch();
    void Release();

    QString title_;
    QList<Item> items_;
    Recordset records_;
    std::shared_ptr<Connection> database_;
};
