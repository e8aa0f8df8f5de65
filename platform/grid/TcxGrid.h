#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWidget>

class TcxGrid;
class TcxGridDBTableView;

// A level of a grid: the view it shows.
class TcxGridLevel : public QObject {
    Q_OBJECT
public:
    explicit TcxGridLevel(TcxGrid *grid);
    TcxGridDBTableView *GridView() const { return view_; }
    void SetGridView(TcxGridDBTableView *view);

private:
    TcxGrid *grid_;
    QPointer<TcxGridDBTableView> view_;
};

// The grid control: it shows the view of its first level, filling its area.
// Detail levels (master-detail) are not offered.
class TcxGrid : public QWidget {
    Q_OBJECT
public:
    explicit TcxGrid(QWidget *parent = nullptr);

    TcxGridLevel *AddLevel(); // Levels.Add
    int LevelCount() const { return int(levels_.size()); }
    TcxGridLevel *Levels(int i) const { return levels_.at(i); }
    TcxGridDBTableView *ActiveView() const;

private:
    friend class TcxGridLevel;
    void showLevels();
    QVector<TcxGridLevel *> levels_;
    QPointer<TcxGridDBTableView> shown_;
};
