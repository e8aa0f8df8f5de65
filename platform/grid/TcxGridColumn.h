#pragma once

#include "TcxEditProperties.h"

#include <QObject>
#include <QString>
#include <memory>

class TField;
class TcxGridDBTableView;
class TcxGridDBBandedTableView;

enum class TcxDataSortOrder { soNone, soAscending, soDescending };

// A column of a DB table view: the field it shows and how. Every change is
// laid out at once (or at EndUpdate of the view).
class TcxGridDBColumn : public QObject {
    Q_OBJECT
    // A form's translation component finds the caption through the property.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    static constexpr int kDefaultWidth = 64;

    explicit TcxGridDBColumn(TcxGridDBTableView *view);
    ~TcxGridDBColumn() override;

    TcxGridDBTableView *GridView() const { return view_; }
    int Index() const;        // position among the view's columns, in creation order
    int VisibleIndex() const; // position on screen among the visible columns; -1 hidden

    // DataBinding.FieldName
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString &name);
    TField *Field() const; // in the view's dataset while it is open

    // Without a caption the header shows the field's display label.
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    QString HeaderText() const;

    int Width() const { return width_; } // the designed width
    void SetWidth(int width);
    int ActualWidth() const; // the width on screen now (fit-to-width scales it)

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    Qt::Alignment HeaderAlignmentHorz() const { return headerAlignment_; }
    void SetHeaderAlignmentHorz(Qt::Alignment alignment);

    // State only: the view shows rows in the dataset's order; sorting is the
    // query's business.
    TcxDataSortOrder SortOrder() const { return sortOrder_; }
    void SetSortOrder(TcxDataSortOrder order) { sortOrder_ = order; }

    // Text by default; a date edit or an image combo box when set.
    TcxCustomEditProperties *Properties() const { return properties_.get(); }
    template <class P>
    P *SetPropertiesClass()
    {
        auto p = std::make_unique<P>();
        P *raw = p.get();
        setProperties(std::move(p));
        return raw;
    }

protected:
    void Changed();

private:
    friend class TcxGridDBTableView;
    void SetWidthQuietly(int width) { width_ = width; } // a drag by the user, already on screen
    void setProperties(std::unique_ptr<TcxCustomEditProperties> p);

    TcxGridDBTableView *view_;
    QString fieldName_;
    QString caption_;
    int width_ = kDefaultWidth;
    bool visible_ = true;
    Qt::Alignment headerAlignment_ = Qt::AlignLeft;
    TcxDataSortOrder sortOrder_ = TcxDataSortOrder::soNone;
    std::unique_ptr<TcxCustomEditProperties> properties_;
};

// A column of a banded view: it sits under one band (Position.BandIndex).
class TcxGridDBBandedColumn : public TcxGridDBColumn {
    Q_OBJECT
public:
    using TcxGridDBColumn::TcxGridDBColumn;
    int BandIndex() const { return bandIndex_; }
    void SetBandIndex(int band);

private:
    int bandIndex_ = 0;
};

// A caption over a group of columns. Its width is shared out among its
// columns in proportion to their widths; 0 takes the sum of their widths.
class TcxGridBand : public QObject {
    Q_OBJECT
public:
    explicit TcxGridBand(TcxGridDBBandedTableView *view);
    int Index() const;
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    int Width() const { return width_; }
    void SetWidth(int width);

private:
    void changed();
    TcxGridDBBandedTableView *view_;
    QString caption_;
    int width_ = 0;
};
