#pragma once

#include "TFieldDataLink.h"
#include "TForm.h"

#include <QPlainTextEdit>

// A multi-line text bound to a field; Enter starts a new line.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    TFieldDataLink *DataLink() const { return link_; }
    void SetDataSource(TDataSource *s) { link_->SetDataSource(s); }
    void SetDataField(const QString &name)
    {
        link_->FieldName = name;
        link_->Reset();
    }
    TNotifyEvent OnExit;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    TFieldDataLink *link_;
};
