#pragma once

#include "TField.h"

#include <QBitArray>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TDatabase;
class TUpdateSQL;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TUpdateKind { ukModify, ukInsert, ukDelete };
enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// A record buffer: the values shown now and, once changed, the values as read.
struct TRecordBuffer {
    QVector<QVariant> values;
    QVector<QVariant> original; // empty while unchanged
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    int deletedAt = -1; // position a cached delete came from
    const QVector<QVariant> &asRead() const { return original.isEmpty() ? values : original; }
};

// The record set behind every query: fields, navigation, the browse / edit /
// insert states and cached updates applied through an update object. Records are
// fetched in batches as they are needed; the subclass supplies them.
class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    // Events named as the forms bind them.
    std::function<void(TDataSet *)> AfterOpen;
    std::function<void(TDataSet *)> AfterInsert;
    std::function<void(TDataSet *)> AfterPost;
    std::function<void(TDataSet *)> AfterDelete;

    bool CachedUpdates = false;
    TUpdateSQL *UpdateObject = nullptr;

    TDataSetState State() const { return state_; }
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void Open();
    void Close();
    void SetActive(bool active) { active ? Open() : Close(); }

    // Fields
    int FieldCount() const { return int(fields_.size()); }
    TField *Fields(int i) const { return fields_.at(i).get(); }
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const; // raises when absent

    // Navigation
    void First();
    void Last(); // fetches every remaining record
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecNo() const { return current_ + 1; } // 1-based; 0 when empty
    void SetRecNo(int recNo);
    int RecordCount(); // fetches every remaining record
    // Moves to the first record whose field holds the value; when none does,
    // the current record stays and the answer is false.
    bool Locate(const QString &fieldName, const QVariant &value);
    int FetchedCount() const { return int(records_.size()); }
    bool AllFetched() const { return allFetched_; }
    bool FetchMore();                               // one more batch; false when none
    QVariant RecordValue(int row, int field) const; // without moving; row of the fetched ones

    // Editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts a pending edit

    // Cached updates
    bool UpdatesPending() const;
    int UpdatesPendingCount() const; // the changes ApplyUpdates would send
    void ApplyUpdates(); // raises on the first failure; the cache stays pending
    void CommitUpdates();
    void CancelUpdates();
    TUpdateStatus UpdateStatus() const;

    // Used by the fields and the update object.
    QVariant CurrentValue(int field) const;
    QVariant OriginalValue(int field) const;
    void SetFieldValue(int field, const QVariant &v);
    bool BlobModified(int field) const;

    virtual TDatabase *Database() const = 0;
    void DatabaseDestroyed(TDatabase *db);

signals:
    void StateChange();
    void DataChange();    // values or the current record changed
    void RecordsChange(); // records opened, closed, added or removed
    void UpdateRecord();  // before a post: controls write their pending edits

protected:
    struct ColumnDef {
        QString name;
        TFieldType type;
        int size = 0; // characters a text column holds; 0: no limit known
    };
    // Opens the record source: returns the columns; records then come from
    // FetchBatch until it reports the end.
    virtual QVector<ColumnDef> InternalOpen() = 0;
    virtual bool FetchBatch(std::vector<TRecordBuffer> &into) = 0; // false at the end
    virtual void InternalClose() = 0;

private:
    void checkActive() const;
    void checkBrowse() const;
    void ensureFetched(int row);
    void applyOne(TUpdateKind kind, const TRecordBuffer &rec);
    void beginEditBuffer(const TRecordBuffer &from);
    void insertAt(int position);

    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TRecordBuffer> records_;
    std::vector<TRecordBuffer> deleted_; // cached deletes, until applied and committed
    bool allFetched_ = true;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    TRecordBuffer edit_;
    QBitArray blobModified_;
    int insertPosition_ = -1;
    TDatabase *registeredOn_ = nullptr;

protected:
    void RegisterOn(TDatabase *db);
};
