#pragma once

#include "data/ContactHits.h"
#include "data/Recordset.h"

#include <QAbstractListModel>
#include <QList>

#include <memory>

class Connection;

// The contact list: one item per contact, in the order it was given, with key
// "ID_" followed by the contact's ID and the contact's name, in its displayed
// form (DisplayText), as text. It shows
// either records, read as the view asks for them a batch at a time, or the
// contacts a search found, whose names are made only for the rows the view
// paints; either way a list of a million contacts shows at once.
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
    // Shows the contacts a search found. The first screenful of a request
    // (Complete false) replaces the items; the whole result of the same
    // request (Complete true) adds the rows after it.
    void Show(quint64 Ticket, const ContactHits& Hits, bool Complete);

    // Every row of the list, also those the view has not been given yet.
    qsizetype Count() const { return items_.size() + found_.Count(); }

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
    ContactHits found_; // shown after the records' items (there are none then)
    quint64 partOf_ = 0; // the request whose first screenful is shown
    Recordset records_;
    std::shared_ptr<Connection> database_;
};
