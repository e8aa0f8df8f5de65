#pragma once

#include "TDataSource.h"

#include <QObject>
#include <QPointer>
#include <functional>

// Binds one control to one field of a data source: tells the control when to
// show the field again, puts the dataset in edit mode when the user starts
// typing, and writes the control's pending text before the record is posted.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject *control);

    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const { return source_; }
    QString FieldName;
    TField *Field() const; // nullptr when unbound or closed

    bool ReadOnly = false;
    // Called with the field (or nullptr) whenever the control must show it again.
    std::function<void(TField *)> ShowField;
    // Called before a post while the control holds an unsaved edit.
    std::function<void(TField *)> WriteField;

    // The user is changing the value: returns false when the change is not allowed.
    bool BeginEdit();
    void Modified()
    {
        modified_ = true;
        refused_ = false;
    }
    bool IsModified() const { return modified_; }
    // Writes a pending edit now (leaving the control, posting the record);
    // raises the field's error when it cannot take the text.
    void Flush();
    // The pending text failed to write and has not been changed since.
    bool IsRefused() const { return refused_; }
    void Reset(); // shows the field again, dropping a pending edit

private:
    void bindDataSet();
    QPointer<TDataSource> source_;
    QMetaObject::Connection data_, state_, update_;
    bool modified_ = false;
    bool writing_ = false;
    bool refused_ = false;
};
