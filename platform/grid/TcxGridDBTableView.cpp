/*
 * Builds a database table view from a QTableView site, a custom header and a footer, stacked in a
 * vertical layout over a data controller's model. Column settings flow through applyLayout. It
 * passes field names to the model, orders and hides header sections, applies the style sheet's
 * fonts and then the widths; ApplyWidths runs again on resizes and on show. An update lock defers
 * applyLayout until the last EndUpdate. applyingWidths_ keeps the view's own section resizes from
 * being stored as user widths. Subclasses change which columns show, their order and their widths
 * through virtual hooks.
 */
#include "TcxGridDBTableView.h"

#include "TApplication.h"
#include "TcxGridPainters.h"
#include "cxGridUtils.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

TcxGridSite::TcxGridSite(TcxGridDBTableView *view) : QTableView(view), view_(view) {}

// A double click anywhere in the rows (also below the last one) is the view's.
void TcxGridSite::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handling runs first, then the view's handler fires even when no cell is under the
    // pointer.
    QTableView::mouseDoubleClickEvent(event);
    view_->DblClick();
}

void TcxGridSite::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A new size means a new available width for fit-to-width.
    view_->ApplyWidths();
}

namespace {

// Whether the rows that are not selected look the same in an active and an
// inactive window: they take their colours from the style sheet or from these.
bool onlySelectionFollowsActivation(const QPalette &palette)
{
    // Any difference between the active and inactive colours of these roles means the whole
    // viewport must repaint as usual.
    for (const QPalette::ColorRole role :
         {QPalette::Base, QPalette::AlternateBase, QPalette::Text, QPalette::Window, QPalette::WindowText})
        if (palette.brush(QPalette::Active, role) != palette.brush(QPalette::Inactive, role))
            return false;
    return true;
}

} // namespace

bool TcxGridSite::viewportEvent(QEvent *event)
{
    // A window's activation changes the colours of the selected rows and of the
    // focus frame only: the list behind a modal entry form repaints just them
    // each time the form opens or closes, not every visible cell.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        && onlySelectionFollowsActivation(viewport()->palette())) {
        // The event is consumed here, so visible child widgets of the viewport are passed it
        // directly.
        for (QObject *child : viewport()->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && w->isVisible() && !w->isWindow())
                QCoreApplication::sendEvent(w, event);
        updateSelection();
        // Returning true keeps QAbstractItemView from repainting the whole viewport on activation.
        return true;
    }
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        view_->ApplyWidths(); // a vertical scroll bar came or went
    return handled;
}

// The selection takes the "Inactive" colours without the focus.
void TcxGridSite::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Repaints the rows so selected ones switch between the Selection and Inactive styles, which
    // ContentStyle picks by focus.
    viewport()->update();
}

void TcxGridSite::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void TcxGridSite::updateSelection()
{
    if (selectionModel())
        viewport()->update(visualRegionForSelection(selectionModel()->selection()) + visualRect(currentIndex()));
}

TcxGridDBTableView::TcxGridDBTableView(QWidget *parent)
    : QWidget(parent),
      controller_(new TcxGridDataController(this)),
      site_(new TcxGridSite(this)),
      header_(new TcxGridHeader(this)),
      footer_(new TcxGridFooter(this))
{
    // The site takes all extra height (stretch 1). The footer sits below it, hidden until
    // applyLayout shows it for OptionsView.Footer.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(site_, 1);
    layout->addWidget(footer_);
    footer_->hide();

    site_->setHorizontalHeader(header_);
    site_->setModel(controller_->Model());
    site_->setItemDelegate(new TcxGridCellPainter(this));
    // Whole single rows are selected and cells are never edited in place.
    site_->setSelectionBehavior(QAbstractItemView::SelectRows);
    site_->setSelectionMode(QAbstractItemView::SingleSelection);
    site_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid instead of moving between cells.
    site_->setTabKeyNavigation(false);
    site_->setWordWrap(false);
    site_->verticalHeader()->hide();
    site_->setGridStyle(Qt::SolidLine);
    // Ties the model to the site's selection model; the destructor releases this tie before the
    // site is deleted.
    controller_->Model()->FollowCurrent(site_->selectionModel());
    // Focus given to the view goes to the table.
    setFocusProxy(site_);

    connect(header_, &QHeaderView::sectionClicked, this, &TcxGridDBTableView::headerClicked);
    // A drag on a column edge is stored as the column's width, unless ApplyWidths itself caused
    // the resize.
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { columnResizedByUser(logical, size); });
    // The footer is repainted whenever column sizes, horizontal scrolling or the rows change,
    // because what it paints depends on them.
    auto repaintFooter = [this] { footer_->update(); };
    connect(header_, &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(site_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(controller_->Model(), &QAbstractItemModel::modelReset, footer_, repaintFooter);
    connect(controller_->Model(), &QAbstractItemModel::rowsInserted, footer_, repaintFooter);
    // Captions taken from the fields change when the dataset opens.
    connect(controller_->Model(), &QAbstractItemModel::modelReset, header_, [this] { header_->viewport()->update(); });
    // Lays out once at construction, so fonts, heights and the footer's visibility start from the
    // current settings.
    applyLayout();
}

TcxGridDBTableView::~TcxGridDBTableView()
{
    // The table, its header and the footer ask this view about columns and
    // styles while they go: they go while it is still whole.
    controller_->Model()->FollowCurrent(nullptr);
    // The header belongs to the site, so deleting the site removes it too.
    delete site_;
    delete footer_;
}

QHeaderView *TcxGridDBTableView::Header() const { return header_; }

QWidget *TcxGridDBTableView::Footer() const { return footer_; }

TcxGridDBColumn *TcxGridDBTableView::CreateColumn()
{
    auto *column = new TcxGridDBColumn(this);
    addColumn(column);
    return column;
}

void TcxGridDBTableView::addColumn(TcxGridDBColumn *column)
{
    // Each new column is laid out at once, unless an update is open.
    columns_.append(column);
    LayoutChanged();
}

TcxGridDBColumn *TcxGridDBTableView::GetColumnByFieldName(const QString &fieldName) const
{
    // Field names match case-insensitively, and the first column with the name wins.
    for (TcxGridDBColumn *c : columns_)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

int TcxGridDBTableView::indexOfColumn(const TcxGridDBColumn *column) const
{
    // Gives -1 when the column is not in this view.
    return int(columns_.indexOf(const_cast<TcxGridDBColumn *>(column)));
}

int TcxGridDBTableView::VisibleColumnCount() const
{
    int count = 0;
    // ColumnShown is virtual, so a banded view also leaves out columns whose band does not exist.
    for (int i = 0; i < columns_.size(); ++i)
        count += ColumnShown(i) ? 1 : 0;
    return count;
}

TcxGridDBColumn *TcxGridDBTableView::VisibleColumns(int i) const
{
    int seen = 0;
    // Counts shown columns in screen order, so i is a position on screen; an index out of range
    // gives null.
    for (int index : ScreenOrder()) {
        if (!ColumnShown(index))
            continue;
        if (seen++ == i)
            return columns_[index];
    }
    return nullptr;
}

QVector<int> TcxGridDBTableView::ScreenOrder() const
{
    QVector<int> order(columns_.size());
    std::iota(order.begin(), order.end(), 0);
    return order;
}

TcxGridDBColumn *TcxGridDBTableView::FocusedColumn() const
{
    const int column = controller_->Model()->CurrentColumn();
    // The model's current column is a column index; a hidden or out-of-range one counts as no
    // focus.
    if (column < 0 || column >= columns_.size() || !ColumnShown(column))
        return nullptr;
    return columns_[column];
}

int TcxGridDBTableView::FocusedColumnIndex() const
{
    const TcxGridDBColumn *focused = FocusedColumn();
    return focused ? focused->VisibleIndex() : -1;
}

void TcxGridDBTableView::SetFocusedColumnIndex(int index)
{
    if (TcxGridDBColumn *column = VisibleColumns(index))
        controller_->Model()->SetCurrentColumn(column->Index());
    // An out-of-range index leaves focus as it was but still repaints.
    site_->viewport()->update();
}

bool TcxGridDBTableView::FocusNextColumn(bool wrap)
{
    const int count = VisibleColumnCount();
    if (count == 0)
        return false;
    // With no focused column the index is -1, so the first visible column comes next.
    int next = FocusedColumnIndex() + 1;
    if (next >= count) {
        if (!wrap)
            return false;
        next = 0;
    }
    const int before = FocusedColumnIndex();
    SetFocusedColumnIndex(next);
    // True only when focus actually moved. With one visible column and wrap, next becomes 0 again,
    // so the result is false.
    return FocusedColumnIndex() != before;
}

void TcxGridDBTableView::SetStyleSheet(TcxStyleRepository *repository, const QString &sheet)
{
    repository_ = repository;
    sheet_ = sheet;
    LayoutChanged();
}

const TcxStyle *TcxGridDBTableView::Style(const QString &part) const
{
    // Without a repository every style lookup gives null, and callers fall back to widget fonts.
    return repository_ ? repository_->StyleFor(sheet_, part) : nullptr;
}

const TcxStyle *TcxGridDBTableView::ContentStyle(int row, bool selected) const
{
    // Selected rows take Selection while the table has focus and Inactive otherwise.
    if (selected)
        return Style(site_->hasFocus() ? QStringLiteral("Selection") : QStringLiteral("Inactive"));
    // Records are counted from 0: the first row is an even one.
    if (const TcxStyle *alternate = Style(row % 2 == 0 ? QStringLiteral("ContentEven") : QStringLiteral("ContentOdd")))
        return alternate;
    // When the sheet has no even or odd style, every unselected row takes Content.
    return Style(QStringLiteral("Content"));
}

int TcxGridDBTableView::HeaderRowHeight() const
{
    const TcxStyle *style = Style(QStringLiteral("Header"));
    const QFont font = style && style->AssignsFont ? style->Font : header_->font();
    // Adds six pixels of padding to the font height; a 16-pixel font gives 22.
    return QFontMetrics(font).height() + 6;
}

void TcxGridDBTableView::EndUpdate()
{
    // An EndUpdate at lock 0 is ignored; only the call that brings the lock to 0 lays out.
    if (updateLock_ > 0 && --updateLock_ == 0)
        applyLayout();
}

void TcxGridDBTableView::LayoutChanged() { applyLayout(); }

void TcxGridDBTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Widths are applied on show because the viewport's width may only be final then.
    ApplyWidths();
}

void TcxGridDBTableView::applyLayout()
{
    // During an update, only the last EndUpdate lays out.
    if (updateLock_ > 0)
        return;
    QStringList names;
    for (const TcxGridDBColumn *c : columns_)
        names << c->FieldName();
    // The model's columns follow the view's columns one to one, so header section i is column i.
    controller_->Model()->SetFieldNames(names);

    const QVector<int> order = ScreenOrder();
    // Each column is moved to its screen position in turn. A section moved to position p comes
    // from p or later, so positions already filled stay put.
    for (int position = 0; position < order.size(); ++position)
        header_->moveSection(header_->visualIndex(order[position]), position);
    for (int i = 0; i < columns_.size(); ++i)
        site_->setColumnHidden(i, !ColumnShown(i));

    const TcxStyle *content = Style(QStringLiteral("Content"));
    site_->setFont(content && content->AssignsFont ? content->Font : font());
    site_->verticalHeader()->setDefaultSectionSize(QFontMetrics(site_->font()).height() + 4);
    const TcxStyle *footerStyle = Style(QStringLiteral("Footer"));
    footer_->setFont(footerStyle && footerStyle->AssignsFont ? footerStyle->Font : font());
    // Fixed heights come from size hints after the font is set, so a style font changes them.
    footer_->setFixedHeight(footer_->sizeHint().height());
    footer_->setVisible(OptionsView.Footer);

    header_->setSectionResizeMode(SectionsResizable() ? QHeaderView::Interactive : QHeaderView::Fixed);
    // With fit-to-width the columns fill the viewport, so no horizontal scroll bar is offered.
    site_->setHorizontalScrollBarPolicy(OptionsView.ColumnAutoWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    header_->setFixedHeight(header_->sizeHint().height());
    // Focus moves to the first visible column only when the current column is hidden or unset.
    if (!FocusedColumn() && VisibleColumnCount() > 0)
        controller_->Model()->SetCurrentColumn(VisibleColumns(0)->Index()); // never focus a hidden column
    ApplyWidths();
    site_->Relayout();
    header_->viewport()->update();
    site_->viewport()->update();
    footer_->update();
}

QVector<int> TcxGridDBTableView::LayoutWidths(int available) const
{
    QVector<int> widths(columns_.size(), 0);
    QVector<int> visible;
    QVector<int> designed;
    for (int i = 0; i < columns_.size(); ++i)
        if (ColumnShown(i)) {
            visible << i;
            designed << columns_[i]->Width();
        }
    // Hidden columns keep width 0; shown ones take their designed widths, scaled to the viewport
    // only with fit-to-width.
    const QVector<int> shown = OptionsView.ColumnAutoWidth ? cxScaleWidths(designed, available) : designed;
    for (int k = 0; k < visible.size(); ++k)
        widths[visible[k]] = shown[k];
    return widths;
}

void TcxGridDBTableView::ApplyWidths()
{
    // Skipped during an update, when re-entered through a resize it causes, and until the model
    // has as many sections as there are columns.
    if (updateLock_ > 0 || applyingWidths_ || header_->count() != columns_.size())
        return;
    // The flag tells columnResizedByUser that these resizes are not user drags.
    applyingWidths_ = true;
    const QVector<int> widths = LayoutWidths(site_->viewport()->width());
    for (int i = 0; i < columns_.size(); ++i)
        if (ColumnShown(i) && header_->sectionSize(i) != widths[i])
            header_->resizeSection(i, widths[i]);
    applyingWidths_ = false;
    footer_->update();
}

// Banded views refuse this because their sections are fixed. A size of 0, as when a section is
// hidden, is not stored.
void TcxGridDBTableView::columnResizedByUser(int logical, int size)
{
    // The user dragged a column edge: the column keeps its new width.
    if (!applyingWidths_ && SectionsResizable() && logical >= 0 && logical < columns_.size() && size > 0)
        columns_[logical]->SetWidthQuietly(size);
}

void TcxGridDBTableView::headerClicked(int logical)
{
    // Without a handler, or with an index outside the columns, a click does nothing.
    if (!OnColumnHeaderClick || logical < 0 || logical >= columns_.size())
        return;
    TcxGridDBColumn *column = columns_[logical];
    // The clicked column is captured now, so the handler gets that column whenever DispatchEvent
    // runs it.
    DispatchEvent(this, [this, column] { OnColumnHeaderClick(this, column); });
}

void TcxGridDBTableView::DblClick()
{
    if (OnDblClick)
        DispatchEvent(this, [this] { OnDblClick(this); });
}
