#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>

#include <QCalendarWidget>
#include "TDataSource.h"
class TField;

// A date typed or picked from a calendar, shown in the short date format
// (dd/mm/yyyy). Typed text is read when the editor is left or Enter is
// pressed: dd/mm/yyyy, d/m/yy and the digits alone (ddmmyyyy, ddmmyy); two-digit
// years are of this century. Text that is no date gives the previous date back.
class TcxDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TcxDateEdit(QWidget *parent = nullptr);

    QDate Date() const { return date_; } // invalid: empty
    void SetDate(const QDate &date);

    // The date a text stands for; an invalid date when it stands for none.
    static QDate ParseDate(const QString &text);

    QCalendarWidget *Calendar() const { return calendar_; } // the drop-down, while shown
    void DropDown();

protected:
    // The user entered another date (invalid: cleared); the default takes it.
    virtual void DateEntered(const QDate &date);
    void showDate(const QDate &date); // shows only, nothing else

private:
    void textEntered();

    QDate date_;
    QPointer<QCalendarWidget> calendar_;
};

// A date edit bound to a field through a data source: it shows the field's
// date; an entered date puts the dataset in edit mode and is written.
class TcxDBDateEdit : public TcxDateEdit {
    Q_OBJECT
public:
    explicit TcxDBDateEdit(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return source_; }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return field_; }
    void SetDataField(const QString &field);
    TField *Field() const;

protected:
    void DateEntered(const QDate &date) override;

private:
    void showFieldValue();

    QPointer<TDataSource> source_;
    QMetaObject::Connection data_, state_;
    QString field_;
    bool writing_ = false;
};
