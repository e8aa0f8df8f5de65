#pragma once

#include "TcxGridColumn.h"
#include "TcxGridDataController.h"
#include "TcxStyleRepository.h"

#include <QPointer>
#include <QTableView>
#include <QVector>
#include <QWidget>
#include <functional>

class QHeaderView;
class TcxGridDBTableView;
class TcxGridHeader;
class TcxGridFooter;

// The table a view draws its rows in.
class TcxGridSite : public QTableView {
    Q_OBJECT
public:
    explicit TcxGridSite(TcxGridDBTableView *view);
    void Relayout() { updateGeometries(); }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Repaints what the window's activation changes without the focus: the
    // selected rows and the current cell's frame.
    void updateSelection();
    TcxGridDBTableView *view_;
};

// A read-only grid view over a data source's dataset: columns with captions,
// widths and display properties, centred or aligned headers, optional
// fit-to-width, a footer with totals, and the colours of a style sheet.
class TcxGridDBTableView : public QWidget {
    Q_OBJECT
public:
    explicit TcxGridDBTableView(QWidget *parent = nullptr);
    ~TcxGridDBTableView() override;

    TcxGridDataController &DataController() { return *controller_; }
    const TcxGridDataController &DataController() const { return *controller_; }

    // Columns, in creation order.
    TcxGridDBColumn *CreateColumn();
    int ColumnCount() const { return int(columns_.size()); }
    TcxGridDBColumn *Columns(int i) const { return columns_.at(i); }
    TcxGridDBColumn *GetColumnByFieldName(const QString &fieldName) const;
    int indexOfColumn(const TcxGridDBColumn *column) const;
    // The visible columns in screen order.
    int VisibleColumnCount() const;
    TcxGridDBColumn *VisibleColumns(int i) const;

    // The focused (current) column, counted among the visible columns.
    TcxGridDBColumn *FocusedColumn() const;
    int FocusedColumnIndex() const;
    void SetFocusedColumnIndex(int index);
    // Next visible column; from the last one back to the first when wrapping.
    // False when nothing moved.
    bool FocusNextColumn(bool wrap);

    struct {
        bool ColumnAutoWidth = false; // columns share the view's width exactly
        bool GroupByBox = false;      // grouping is not offered: no box is ever shown
        bool Footer = false;
    } OptionsView;

    // Styles.StyleSheet: colours and fonts of the sheet's parts ("Content",
    // "ContentEven", "ContentOdd", "Selection", "Inactive", "Header",
    // "BandHeader", "Footer").
    void SetStyleSheet(TcxStyleRepository *repository, const QString &sheet);
    QString StyleSheetName() const { return sheet_; }
    const TcxStyle *Style(const QString &part) const;
    const TcxStyle *ContentStyle(int row, bool selected) const;

    std::function<void(QObject *sender)> OnDblClick;
    std::function<void(TcxGridDBTableView *view, TcxGridDBColumn *column)> OnColumnHeaderClick;

    // Changes between these are laid out once, at the end.
    void BeginUpdate() { ++updateLock_; }
    void EndUpdate();
    // Lays out columns, widths, styles and the footer again (options changed).
    void LayoutChanged();

    TcxGridSite *Site() const { return site_; }
    QHeaderView *Header() const;
    QWidget *Footer() const;

    // Height of one row of the header (the banded view stacks two).
    int HeaderRowHeight() const;
    virtual int BandRowCount() const { return 0; }
    virtual void PaintBands(QPainter *, const TcxGridHeader *) const {}

    void DblClick(); // runs OnDblClick through the application's dispatcher
    void ApplyWidths();

protected:
    void showEvent(QShowEvent *event) override;
    void addColumn(TcxGridDBColumn *column);
    // Whether the column takes a place on screen.
    virtual bool ColumnShown(int index) const { return columns_[index]->Visible(); }
    // Column indexes in screen order (hidden ones included).
    virtual QVector<int> ScreenOrder() const;
    // The width of every column (by index) for the given room; hidden ones 0.
    virtual QVector<int> LayoutWidths(int available) const;
    virtual bool SectionsResizable() const { return !OptionsView.ColumnAutoWidth; }

private:
    void applyLayout();
    void headerClicked(int logical);
    void columnResizedByUser(int logical, int size);

    TcxGridDataController *controller_;
    TcxGridSite *site_;
    TcxGridHeader *header_;
    TcxGridFooter *footer_;
    QVector<TcxGridDBColumn *> columns_;
    QPointer<TcxStyleRepository> repository_;
    QString sheet_;
    int updateLock_ = 0;
    bool applyingWidths_ = false;
};
