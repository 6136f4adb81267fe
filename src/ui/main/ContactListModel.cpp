#include "ui/main/ContactListModel.h"

#include "base/Failure.h"
#include "data/Connection.h"
#include "data/Schema.h"
#include "errors/Guard.h"
#include "ui/common/DisplayText.h"

namespace {

const QString KeyPrefix = QStringLiteral("ID_");

} // namespace

ContactListModel::ContactListModel(QObject* parent)
    : QAbstractListModel(parent)
{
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
    items_.clear();
    found_ = ContactHits();
    partOf_ = 0;
    Release();
    endResetModel();
}

void ContactListModel::Load(Recordset&& Records, std::shared_ptr<Connection> Database)
{
    beginResetModel();
    items_.clear();
    found_ = ContactHits();
    partOf_ = 0;
    records_ = std::move(Records);
    database_ = std::move(Database);
    try {
        items_ = ReadBatch();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void ContactListModel::Show(quint64 Ticket, const ContactHits& Hits, bool Complete)
{
    const qsizetype shown = found_.Count();
    if (Complete && Ticket == partOf_ && items_.isEmpty() && shown <= Hits.Count()) {
        partOf_ = 0;
        if (shown == Hits.Count()) {
            found_ = Hits;
            return;
        }
        beginInsertRows(QModelIndex(), int(shown), int(Hits.Count() - 1));
        found_ = Hits;
        endInsertRows();
        return;
    }
    beginResetModel();
    items_.clear();
    Release();
    found_ = Hits;
    partOf_ = Complete ? 0 : Ticket;
    endResetModel();
}

QList<ContactListModel::Item> ContactListModel::ReadBatch()
{
    QList<Item> batch;
    if (!records_.IsOpen())
        return batch;
    batch.reserve(BatchSize);
    const QString id = Schema::ID;
    const QString name = Schema::Name;
    while (batch.size() < BatchSize && !records_.EOF()) {
        batch.append({records_.Fields(id).toLongLong(), records_.Fields(name).toString()});
        records_.MoveNext();
    }
    if (records_.EOF())
        Release();
    return batch;
}

void ContactListModel::Release()
{
    records_ = Recordset();
    database_.reset();
}

QString ContactListModel::Key(int Row) const
{
    if (Row < items_.size())
        return KeyPrefix + QString::number(items_.at(Row).id);
    return KeyPrefix + QString::number(found_.ID(Row - items_.size()));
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
    return parent.isValid() ? 0 : int(items_.size() + found_.Count());
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (index.row() < items_.size())
            return DisplayText(items_.at(index.row()).name);
        return DisplayText(found_.Name(index.row() - items_.size()));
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
    return !parent.isValid() && records_.IsOpen();
}

void ContactListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstNames_FetchMore(Sub)"));
    QList<Item> batch;
    bool read = false;
    g(8, [&] {
        batch = ReadBatch();
        read = true;
    });
    // A failed read is reported once; the rest of the records is let go.
    if (!read)
        Release();
    if (batch.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(items_.size()), int(items_.size() + batch.size() - 1));
    items_.append(std::move(batch));
    endInsertRows();
}
