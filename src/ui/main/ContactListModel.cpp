#include "ui/main/ContactListModel.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "ui/common/DisplayText.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace {

const QString KeyPrefix = QStringLiteral("ID_");

} // namespace

ContactListModel::ContactListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    freeing_.setMaxThreadCount(1);
}

ContactListModel::~ContactListModel() = default;

void ContactListModel::SetColumnTitle(const QString& Title)
{
    title_ = Title;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void ContactListModel::Clear()
{
    beginResetModel();
    Forget();
    endResetModel();
}

// Drops every row.
void ContactListModel::Forget()
{
    LetGo(std::exchange(found_, ContactHits()));
    shown_ = 0;
    partOf_ = 0;
}

void ContactListModel::Load(const ContactHits& Contacts)
{
    Replace(Contacts, 0);
}

void ContactListModel::Show(quint64 Ticket, const ContactHits& Hits, bool Complete)
{
    // The whole result of the request whose screenful is shown: the rows
    // shown stay (and with them the selection), the rest follows.
    if (Complete && Ticket == partOf_ && found_.Count() <= Hits.Count()) {
        partOf_ = 0;
        LetGo(std::exchange(found_, Hits));
        ShowUpTo(ShownAtOnce);
        return;
    }
    Replace(Hits, Complete ? 0 : Ticket);
}

void ContactListModel::Replace(const ContactHits& Hits, quint64 PartOf)
{
    beginResetModel();
    Forget();
    found_ = Hits;
    shown_ = std::min(Hits.Count(), ShownAtOnce);
    partOf_ = PartOf;
    endResetModel();
}

void ContactListModel::FetchAll()
{
    ShowUpTo(found_.Count());
}

void ContactListModel::ShowUpTo(qsizetype Rows)
{
    const qsizetype last = std::min(Rows, found_.Count());
    if (last <= shown_)
        return;
    // Nothing more is fetched while these rows are being added.
    const QScopedValueRollback adding(adding_, true);
    beginInsertRows(QModelIndex(), int(shown_), int(last - 1));
    shown_ = last;
    endInsertRows();
}

// Handing back the memory of a million rows takes milliseconds, and even a
// screenful's memory, made on the search's thread, may have the allocator
// tidy that thread's heap first: time in which the window's thread would not
// answer a key. A result is therefore freed on a thread of the model's own
// (unless a copy is still held elsewhere); not on Qt's shared pool, whose
// threads also paint large areas while the window's thread waits for them.
// Nothing there can fail.
void ContactListModel::LetGo(ContactHits Hits)
{
    if (Hits.Count() == 0)
        return;
    freeing_.start([hits = std::move(Hits)]() mutable { hits = ContactHits(); });
}

QString ContactListModel::Key(int Row) const
{
    return KeyPrefix + QString::number(found_.ID(Row));
}

qint64 ContactListModel::ContactID(const QString& Key)
{
    bool ok = false;
    const qint64 id = QString(Key).remove(KeyPrefix).trimmed().toLongLong(&ok);
    if (!ok)
        throw Failure(13, QStringLiteral("Type mismatch"));
    return id;
}

int ContactListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_);
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return DisplayText(found_.Name(index.row()));
    case KeyRole:
        return Key(index.row());
    default:
        return {};
    }
}

QVariant ContactListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return title_;
    return {};
}

bool ContactListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && shown_ < found_.Count() && !adding_;
}

void ContactListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstNames_FetchMore(Sub)"));
    // Each step gives half as many rows again as the view holds, so that the
    // view lays out a long result a few times only on the way to its end.
    if (!adding_)
        g(8, [&] { ShowUpTo(shown_ + std::max(ShownAtOnce, shown_ / 2)); });
}
