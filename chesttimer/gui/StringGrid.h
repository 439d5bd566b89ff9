#pragma once

#include <QTableWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// A grid of text cells addressed as (column, row) with fixed heading rows at the top. Each cell
// keeps its Shift_JIS text beside what it shows. After drawing a cell itself, the grid calls
// the owner's cell-drawing handler, which may paint over it.
class StringGrid : public QTableWidget
{
    Q_OBJECT
public:
    // column, row, the cell's rectangle, whether it is selected.
    using DrawCellHandler
        = std::function<void(QPainter& painter, int column, int row, const QRect& rect, bool selected)>;

    StringGrid(int columns, int rows, int fixedRows, QWidget* parent);

    void setCell(int column, int row, std::string_view cp932);
    const std::string& cell(int column, int row) const;

    void setDrawCellHandler(DrawCellHandler handler) { m_drawCell = std::move(handler); }
    void drawCellOver(QPainter& painter, int column, int row, const QRect& rect, bool selected) const;

    int fixedRows() const { return m_fixedRows; }

private:
    int m_fixedRows;
    std::vector<std::string> m_cells; // row * columnCount() + column
    DrawCellHandler m_drawCell;
};
