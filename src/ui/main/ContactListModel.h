#pragma once

#include "search/ContactHits.h"
#include "store/book/Recordset.h"

#include <QAbstractListModel>
#include <QList>
#include <QThreadPool>

#include <memory>

class Connection;

// The contact list: one item per contact, in the order it was given, with key
// "ID_" followed by the contact's ID and the contact's name, in its displayed
// form (DisplayText), as text. It shows
// either records, read as the view asks for them a batch at a time, or the
// contacts a search found, whose names are made only for the rows the view
// paints; either way a list of a million contacts shows at once.
//
// A tree view lays out every row it is given whenever rows come or go, on the
// window's thread. So a search's result is given to the view ShownAtOnce rows
// at first, and the rest as the view scrolls toward its last row (fetchMore,
// more each time) or all of it at once when asked (FetchAll, for End): typing
// never waits for the layout of a large result.
class ContactListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The item's key ("ID_17").
    static constexpr int KeyRole = Qt::UserRole;
    // Rows read at a time.
    static constexpr int BatchSize = 256;
    // Rows of a search's result given to the view at first.
    static constexpr qsizetype ShownAtOnce = 4096;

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
    // Gives the view every row of the search's result it has not been given
    // yet, which it then lays out at once.
    void FetchAll();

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
    void Forget();
    // Gives the view the search's rows up to Rows (all when there are fewer).
    void ShowUpTo(qsizetype Rows);
    // Frees a result no longer shown on another thread.
    void LetGo(ContactHits Hits);

    QString title_;
    QList<Item> items_;
    ContactHits found_; // shown after the records' items (there are none then)
    qsizetype shown_ = 0; // the rows of found_ the view has been given
    bool adding_ = false; // rows of found_ are being given to the view
    quint64 partOf_ = 0; // the request whose first screenful is shown
    Recordset records_;
    std::shared_ptr<Connection> database_;
    QThreadPool freeing_; // its one thread frees the results no longer shown
};
