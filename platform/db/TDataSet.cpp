/*
 * Keeps the dataset's state: the subclass opens a source and hands over records batch by batch,
 * and the records are held in records_, fetched only as navigation needs them. current_, bof_ and
 * eof_ form the cursor. Edits and inserts work on a separate buffer, edit_, which reaches records_
 * only at Post. With CachedUpdates each record's status and original values and the deleted_ list
 * hold the pending changes. ApplyUpdates sends them through UpdateObject, and CommitUpdates or
 * CancelUpdates then settles the cache. Without caching, Post and Delete send each change at once.
 */
#include "TDataSet.h"

#include <algorithm>
#include "ScopeExit.h"

#include "EDatabaseError.h"
#include "TDatabase.h"
#include "TUpdateSQL.h"

TDataSet::TDataSet(QObject *owner) : QObject(owner) {}

// Unregisters first, so the database does not call back into a dataset that no longer exists.
TDataSet::~TDataSet()
{
    if (registeredOn_)
        registeredOn_->UnregisterDataSet(this);
}

// Moving to another database leaves the old one first; passing null only unregisters.
void TDataSet::RegisterOn(TDatabase *db)
{
    if (registeredOn_ == db)
        return;
    if (registeredOn_)
        registeredOn_->UnregisterDataSet(this);
    registeredOn_ = db;
    if (db)
        db->RegisterDataSet(this);
}

// The pointer is cleared so the destructor does not try to unregister from a database that is
// going away.
void TDataSet::DatabaseDestroyed(TDatabase *db)
{
    if (registeredOn_ == db) {
        Close();
        registeredOn_ = nullptr;
    }
}

void TDataSet::Open()
{
    if (Active())
        return;
    records_.clear();
    deleted_.clear();
    ScopeExit undo([this] { // a failed open leaves nothing open
        InternalClose();
        records_.clear();
        fields_.clear();
    });
    // state_ is still dsInactive here, so Active() stays false until the first batch has arrived.
    const QVector<ColumnDef> columns = InternalOpen();
    fields_.clear();
    for (int i = 0; i < columns.size(); ++i) {
        fields_.push_back(std::make_unique<TField>(this, i, columns[i].name, columns[i].type));
        fields_.back()->Size = columns[i].size;
    }
    // FetchBatch returns false at the end even when it added rows, so a source that fits in one
    // batch is marked fully fetched at once.
    allFetched_ = !FetchBatch(records_);
    undo.Dismiss();
    state_ = TDataSetState::dsBrowse;
    current_ = records_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.empty();
    emit RecordsChange();
    emit StateChange();
    if (AfterOpen)
        AfterOpen(this);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    InternalClose();
    state_ = TDataSetState::dsInactive;
    records_.clear();
    deleted_.clear();
    fields_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    allFetched_ = true;
    emit RecordsChange();
    emit StateChange();
}

TField *TDataSet::FindField(const QString &name) const
{
    // Case folding maps one code unit to one, so names of other lengths differ;
    // the length check spares most comparisons (data controls look fields up at
    // every change of the record).
    for (const auto &f : fields_)
        if (f->FieldName().size() == name.size() && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

void TDataSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Operação não permitida com o conjunto de dados fechado"));
}

void TDataSet::checkBrowse() const
{
    checkActive();
    if (state_ != TDataSetState::dsBrowse)
        throw EDatabaseError(QStringLiteral("Operação não permitida durante edição ou inserção"));
}

// Returns whether rows were added, not whether more remain: a final batch that adds rows returns
// true, and the next call returns false.
bool TDataSet::FetchMore()
{
    if (allFetched_ || !Active())
        return false;
    const size_t before = records_.size();
    allFetched_ = !FetchBatch(records_);
    if (records_.size() != before)
        emit RecordsChange();
    return records_.size() != before;
}

// Fetches until index row exists or the source runs dry; a negative row fetches nothing.
void TDataSet::ensureFetched(int row)
{
    while (row >= int(records_.size()) && FetchMore()) {
    }
}

// A pending insert counts as a record, so an empty dataset being inserted into is not empty.
bool TDataSet::IsEmpty() const { return records_.empty() && state_ != TDataSetState::dsInsert; }

void TDataSet::First()
{
    // Posts any pending edit first; if that post throws, the cursor does not move.
    CheckBrowseMode();
    current_ = records_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.empty();
    emit DataChange();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    while (FetchMore()) {
    }
    current_ = int(records_.size()) - 1;
    eof_ = true;
    bof_ = records_.empty();
    emit DataChange();
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

// Both flags are cleared, then only the edge that was crossed is set. With 6 records fully fetched
// and current_ 2, MoveBy(5) targets 7, clamps to 5 and sets eof; from current_ 3, MoveBy(-10)
// clamps to 0 and sets bof.
void TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (records_.empty() || distance == 0)
        return;
    bof_ = eof_ = false;
    int target = current_ + distance;
    if (distance > 0)
        ensureFetched(target);
    if (target >= int(records_.size())) {
        target = int(records_.size()) - 1;
        eof_ = true;
    }
    if (target < 0) {
        target = 0;
        bof_ = true;
    }
    current_ = target;
    emit DataChange();
}

// recNo is 1-based; a number outside the fetched records, even after fetching, leaves the cursor
// as it was.
void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    ensureFetched(recNo - 1);
    if (recNo < 1 || recNo > int(records_.size()))
        return;
    current_ = recNo - 1;
    bof_ = eof_ = false;
    emit DataChange();
}

// Next fetches further batches as the scan reaches them. When nothing matches, before is 0 on an
// empty set, and SetRecNo ignores it.
bool TDataSet::Locate(const QString &fieldName, const QVariant &value)
{
    TField *field = FieldByName(fieldName);
    const int before = RecNo();
    for (First(); !Eof(); Next())
        if (field->Value() == value)
            return true;
    SetRecNo(before);
    return false;
}

int TDataSet::RecordCount()
{
    checkActive();
    while (FetchMore()) {
    }
    return int(records_.size());
}

// During an edit the current row reads the edit buffer. During an insert it does not, since the
// new record is not in records_ until Post.
QVariant TDataSet::RecordValue(int row, int field) const
{
    if (row < 0 || row >= int(records_.size()))
        return QVariant();
    if (state_ != TDataSetState::dsBrowse && row == current_ && state_ == TDataSetState::dsEdit)
        return edit_.values.value(field);
    return records_[row].values.value(field);
}

QVariant TDataSet::CurrentValue(int field) const
{
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return edit_.values.value(field);
    if (current_ < 0 || current_ >= int(records_.size()))
        return QVariant();
    return records_[current_].values.value(field);
}

// asRead gives the values as read for a record changed under the cache, otherwise its present
// values; a record being inserted has none.
QVariant TDataSet::OriginalValue(int field) const
{
    if (state_ == TDataSetState::dsInsert)
        return QVariant();
    if (current_ < 0 || current_ >= int(records_.size()))
        return QVariant();
    return records_[current_].asRead().value(field);
}

bool TDataSet::BlobModified(int field) const
{
    return (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) && field < blobModified_.size()
           && blobModified_.testBit(field);
}

// field must be a valid index into both the edit buffer and fields_.
void TDataSet::SetFieldValue(int field, const QVariant &v)
{
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("O conjunto de dados não está em modo de edição ou inserção"));
    edit_.values[field] = v;
    if (fields_[field]->IsBlob())
        blobModified_.setBit(field);
    emit DataChange();
}

// The bit array gets one cleared bit per field, so no BLOB counts as changed when an edit starts.
void TDataSet::beginEditBuffer(const TRecordBuffer &from)
{
    edit_ = from;
    blobModified_ = QBitArray(FieldCount());
}

void TDataSet::Edit()
{
    checkActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return;
    // Editing with no current record turns into an insert.
    if (records_.empty() || current_ < 0) {
        Insert();
        return;
    }
    beginEditBuffer(records_[current_]);
    state_ = TDataSetState::dsEdit;
    emit StateChange();
}

// The fresh record holds one null value per field and enters records_ only at Post; the position
// is kept until then.
void TDataSet::insertAt(int position)
{
    CheckBrowseMode();
    TRecordBuffer fresh;
    fresh.values.resize(FieldCount());
    fresh.status = TUpdateStatus::usInserted;
    beginEditBuffer(fresh);
    insertPosition_ = position;
    state_ = TDataSetState::dsInsert;
    emit StateChange();
    if (AfterInsert)
        AfterInsert(this);
}

void TDataSet::Insert()
{
    checkActive();
    insertAt(current_ < 0 ? 0 : current_);
}

// Last fetches every record first, so the new record goes after the true end and not after the
// fetched part.
void TDataSet::Append()
{
    checkActive();
    Last();
    insertAt(int(records_.size()));
}

void TDataSet::Post()
{
    checkActive();
    if (state_ == TDataSetState::dsBrowse)
        return;
    // Emitted first so that controls write their pending edits into the buffer before it is read.
    emit UpdateRecord();
    const bool inserting = state_ == TDataSetState::dsInsert;
    // If the send throws, state_ and edit_ are untouched and the record stays in edit or insert
    // mode.
    if (!CachedUpdates) {
        // Without a cache the change goes to the database at once.
        if (!UpdateObject)
            throw EDatabaseError(QStringLiteral("Conjunto de dados somente leitura"));
        if (inserting) {
            applyOne(TUpdateKind::ukInsert, edit_);
        } else {
            TRecordBuffer change = edit_;
            // The stored record's values as read become the old values handed to the update
            // object.
            change.original = records_[current_].asRead();
            applyOne(TUpdateKind::ukModify, change);
        }
        edit_.original.clear();
        edit_.status = TUpdateStatus::usUnmodified;
    } else if (!inserting) {
        TRecordBuffer &rec = records_[current_];
        if (rec.status == TUpdateStatus::usUnmodified) {
            edit_.original = rec.values;
            edit_.status = TUpdateStatus::usModified;
        }
    }
    if (inserting) {
        // Clamped because records_ may have fewer rows than the position that was saved.
        const int at = qBound(0, insertPosition_, int(records_.size()));
        records_.insert(records_.begin() + at, edit_);
        current_ = at;
    } else {
        records_[current_] = edit_;
    }
    state_ = TDataSetState::dsBrowse;
    eof_ = bof_ = false;
    emit StateChange();
    emit RecordsChange();
    if (AfterPost)
        AfterPost(this);
}

// Nothing needs undoing: edits live only in edit_, and an insert was never added to records_.
void TDataSet::Cancel()
{
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    state_ = TDataSetState::dsBrowse;
    emit StateChange();
    emit DataChange();
}

void TDataSet::CheckBrowseMode()
{
    checkActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        Post();
}

void TDataSet::Delete()
{
    checkActive();
    // A record being inserted is not in records_ yet, so cancelling removes it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (state_ == TDataSetState::dsEdit)
        Cancel();
    if (records_.empty() || current_ < 0)
        throw EDatabaseError(QStringLiteral("Não há registro para excluir"));
    TRecordBuffer rec = records_[current_];
    if (!CachedUpdates) {
        if (!UpdateObject)
            throw EDatabaseError(QStringLiteral("Conjunto de dados somente leitura"));
        applyOne(TUpdateKind::ukDelete, rec);
    } else if (rec.status != TUpdateStatus::usInserted) {
        rec.status = TUpdateStatus::usDeleted;
        rec.deletedAt = current_;
        deleted_.push_back(rec);
    }
    // current_ keeps its index and so lands on the following record. If the deleted one was the
    // last fetched, more are fetched, and if none come it steps back; an empty set leaves -1.
    records_.erase(records_.begin() + current_);
    if (current_ >= int(records_.size()))
        ensureFetched(current_);
    if (current_ >= int(records_.size()))
        current_ = int(records_.size()) - 1;
    eof_ = records_.empty();
    emit RecordsChange();
    emit DataChange();
    if (AfterDelete)
        AfterDelete(this);
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (current_ < 0 || current_ >= int(records_.size()))
        return TUpdateStatus::usUnmodified;
    return records_[current_].status;
}

bool TDataSet::UpdatesPending() const { return UpdatesPendingCount() > 0; }

// Counts the cached deletes plus every record whose status is not unmodified.
int TDataSet::UpdatesPendingCount() const
{
    return int(deleted_.size()) + int(std::count_if(records_.begin(), records_.end(), [](const auto &r) {
               return r.status != TUpdateStatus::usUnmodified;
           }));
}

void TDataSet::applyOne(TUpdateKind kind, const TRecordBuffer &rec)
{
    if (!UpdateObject)
        throw EDatabaseError(QStringLiteral("Conjunto de dados sem objeto de atualização"));
    // For a record never changed, asRead is its values, so both arguments are the same.
    UpdateObject->ApplyRecord(kind, rec.asRead(), rec.values);
}

void TDataSet::ApplyUpdates()
{
    checkActive();
    CheckBrowseMode();
    // Deletes go first, then modifications and inserts in record order. Statuses are not touched
    // here; CommitUpdates clears them once the changes are saved.
    for (const auto &rec : deleted_)
        applyOne(TUpdateKind::ukDelete, rec);
    for (const auto &rec : records_) {
        if (rec.status == TUpdateStatus::usModified)
            applyOne(TUpdateKind::ukModify, rec);
        else if (rec.status == TUpdateStatus::usInserted)
            applyOne(TUpdateKind::ukInsert, rec);
    }
}

// Only the cache bookkeeping changes: values stay, and no signal is sent.
void TDataSet::CommitUpdates()
{
    deleted_.clear();
    for (auto &r : records_) {
        r.original.clear();
        r.status = TUpdateStatus::usUnmodified;
    }
}

void TDataSet::CancelUpdates()
{
    if (!Active())
        return;
    // Drops any pending edit before the records are rebuilt.
    Cancel();
    std::vector<TRecordBuffer> kept;
    for (auto &r : records_) {
        if (r.status == TUpdateStatus::usInserted)
            continue;
        if (r.status == TUpdateStatus::usModified) {
            r.values = r.original;
            r.original.clear();
            r.status = TUpdateStatus::usUnmodified;
        }
        kept.push_back(r);
    }
    // Deleted records return to where they were, latest deletion last.
    for (auto it = deleted_.rbegin(); it != deleted_.rend(); ++it) {
        // Walking from the latest deletion back restores the positions. With A B C, deleting B (at
        // 1) and then C (also at 1 after the erase), C returns to 1 giving A C, then B to 1 giving
        // A B C; qBound covers positions left past the end once cached inserts are dropped.
        TRecordBuffer r = *it;
        const int at = qBound(0, r.deletedAt, int(kept.size()));
        r.status = TUpdateStatus::usUnmodified;
        r.deletedAt = -1;
        kept.insert(kept.begin() + at, r);
    }
    deleted_.clear();
    records_ = std::move(kept);
    if (current_ >= int(records_.size()))
        current_ = int(records_.size()) - 1;
    if (current_ < 0 && !records_.empty())
        current_ = 0;
    eof_ = records_.empty();
    emit RecordsChange();
    emit DataChange();
}
