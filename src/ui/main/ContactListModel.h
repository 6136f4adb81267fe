#pragma once

#include "search/ContactHits.h"

#include <QAbstractListModel>
#include <QThreadPool>

// The contact list: one item per contact, in the order it was given, with key
// "ID_" followed by the contact's ID and the contact's name, in its displayed
// form (DisplayText), as text. It holds the contacts it was handed (a
// category's, or those a search found), whose names are made only for the
// rows the view paints, so a list of a million contacts shows at once.
//
// A tree view lays out every row it is given whenever rows come or go, on the
// window's thread. So the contacts are given to the view ShownAtOnce rows
// at first, and the rest as the view scrolls toward its last row (fetchMore,
// more each time) or all of it at once when asked (FetchAll, for End): typing
// never waits for the layout of a large result.
class ContactListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The item's key ("ID_17").
    static constexpr int KeyRole = Qt::UserRole;
    // Rows given to the view at first.
    static constexpr qsizetype ShownAtOnce = 4096;

    explicit ContactListModel(QObject* parent = nullptr);
    ~ContactListModel() override;

    // The single column's title.
    void SetColumnTitle(const QString& Title);

    // Removes every item.
    void Clear();
    // Replaces the items by Contacts (a category's).
    void Load(const ContactHits& Contacts);
    // Shows the contacts a search found. The first screenful of a request
    // (Complete false) replaces the items; the whole result of the same
    // request (Complete true) adds the rows after it.
    void Show(quint64 Ticket, const ContactHits& Hits, bool Complete);

    // Every row of the list, also those the view has not been given yet.
    qsizetype Count() const { return found_.Count(); }
    // Gives the view every row it has not been given yet, which it then lays
    // out at once.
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
    // Replaces the items by Hits; PartOf: the request whose first screenful
    // they are, else 0.
    void Replace(const ContactHits& Hits, quint64 PartOf);
    void Forget();
    // Gives the view the search's rows up to Rows (all when there are fewer).
    void ShowUpTo(qsizetype Rows);
    // Frees a result no longer shown on another thread.
    void LetGo(ContactHits Hits);

    QString title_;
    ContactHits found_;
    qsizetype shown_ = 0; // the rows of found_ the view has been given
    bool adding_ = false; // rows of found_ are being given to the view
    quint64 partOf_ = 0;  // the request whose first screenful is shown
    QThreadPool freeing_; // its one thread frees the results no longer shown
};
