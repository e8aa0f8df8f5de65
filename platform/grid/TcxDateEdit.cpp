/*
 * A line edit that holds a date, with a drop-down calendar button. Text is parsed when editing
 * finishes: invalid text brings back the previous date, an unchanged date is redrawn in the
 * standard short format, and a new date goes to DateEntered. TcxDBDateEdit replaces DateEntered so
 * that the date is written to a dataset field. It redraws from that field on each DataChange or
 * StateChange of its source.
 */
#include "TcxDateEdit.h"

#include "FormatSettings.h"
#include "TApplication.h"
#include "TDataSource.h"
#include "TField.h"

#include <QAction>
#include <QCalendarWidget>
#include <QRegularExpression>
#include <QStyle>

TcxDateEdit::TcxDateEdit(QWidget *parent) : QLineEdit(parent)
{
    QAction *drop = addAction(StandardIcon(this, QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, &TcxDateEdit::DropDown);
    connect(this, &QLineEdit::editingFinished, this, &TcxDateEdit::textEntered);
}

void TcxDateEdit::SetDate(const QDate &date) { showDate(date); }

void TcxDateEdit::showDate(const QDate &date)
{
    date_ = date.isValid() ? date : QDate();
    setText(date_.isValid() ? date_.toString(FormatSettings().QtShortDateFormat()) : QString());
    setModified(false);
}

QDate TcxDateEdit::ParseDate(const QString &text)
{
    const QString t = text.trimmed();
    int day = 0, month = 0, year = 0;
    // Day comes first, then month, then year, whatever the locale's format. The separators may be
    // mixed, so `5/3-24` matches. `050324` and `05032024` are read by the digits pattern.
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = digits.match(t);
    if (!m.hasMatch())
        return {};
    day = m.captured(1).toInt();
    month = m.captured(2).toInt();
    year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += 2000;
    return QDate(year, month, day); // invalid for 31/02 and the like
}

void TcxDateEdit::textEntered()
{
    const QString t = text().trimmed();
    const QDate entered = ParseDate(t);
    if (!t.isEmpty() && !entered.isValid()) {
        showDate(date_); // not a date: the previous one comes back
        return;
    }
    // An empty field when no date was set counts as unchanged. An empty field after a date reaches
    // DateEntered with an invalid date, which clears the field.
    if (entered == date_ || (!entered.isValid() && !date_.isValid())) {
        showDate(date_); // same date, shown in the standard form
        return;
    }
    DateEntered(entered);
}

void TcxDateEdit::DateEntered(const QDate &date) { showDate(date); }

void TcxDateEdit::DropDown()
{
    if (isReadOnly())
        return;
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // The calendar opens on the current date, or on today when there is none.
    calendar->setSelectedDate(date_.isValid() ? date_ : QDate::currentDate());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate &picked) {
        calendar->close();
        // Picking the date already held only closes the calendar.
        if (picked != date_)
            DateEntered(picked);
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar_ = calendar;
}

TcxDBDateEdit::TcxDBDateEdit(QWidget *parent) : TcxDateEdit(parent) {}

void TcxDBDateEdit::SetDataSource(TDataSource *source)
{
    disconnect(data_);
    disconnect(state_);
    source_ = source;
    if (source) {
        data_ = connect(source, &TDataSource::DataChange, this, &TcxDBDateEdit::showFieldValue);
        state_ = connect(source, &TDataSource::StateChange, this, &TcxDBDateEdit::showFieldValue);
    }
    showFieldValue();
}

void TcxDBDateEdit::SetDataField(const QString &field)
{
    field_ = field;
    showFieldValue();
}

TField *TcxDBDateEdit::Field() const
{
    TDataSet *ds = source_ ? source_->DataSet() : nullptr;
    // There is no field while the dataset is closed, the field name is empty or the field is
    // unknown.
    return ds && ds->Active() && !field_.isEmpty() ? ds->FindField(field_) : nullptr;
}

void TcxDBDateEdit::showFieldValue()
{
    if (writing_)
        return;
    TField *field = Field();
    showDate(field && !field->IsNull() ? field->Value().toDateTime().date() : QDate());
}

void TcxDBDateEdit::DateEntered(const QDate &date)
{
    if (!Field()) {
        // With no field to write to, the field's value is shown again.
        showFieldValue();
        return;
    }
    writing_ = true;
    DispatchEvent(this, [&] {
        // If Edit fails, nothing is written and the redraw afterwards brings back the stored
        // value.
        if (!source_->Edit())
            return;
        if (date.isValid())
            Field()->SetValue(QDateTime(date, QTime(0, 0)));
        else
            Field()->Clear();
    });
    writing_ = false;
    showFieldValue(); // what the field holds now, written or not
}
