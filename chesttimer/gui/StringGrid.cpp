/*
 * Builds the grid on a table widget whose items show the text, while a parallel vector keeps each
 * cell's Shift_JIS bytes at row * columnCount() + column. A delegate paints each cell the standard
 * way, then hands the painter to drawCellOver, which runs the owner's handler if one is set.
 * setCell and cell take (column, row), the reverse of the table's own (row, column) order.
 */
#include "chesttimer/gui/StringGrid.h"

#include "platform/gui/QtText.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class OwnerDrawDelegate : public QStyledItemDelegate
{
public:
    explicit OwnerDrawDelegate(StringGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        // The focus frame is cleared so no dotted rectangle mixes with the owner's overpaint; the
        // selected state is still read from the untouched option.
        opt.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, opt, index);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // save and restore keep the handler's pen, brush and clip changes from leaking into the
        // next cell painted.
        painter->save();
        m_grid->drawCellOver(*painter, index.column(), index.row(), option.rect, selected);
        painter->restore();
    }

private:
    StringGrid* m_grid;
};

}

StringGrid::StringGrid(int columns, int rows, int fixedRows, QWidget* parent)
    : QTableWidget(rows, columns, parent)
    , m_fixedRows(fixedRows)
    , m_cells(static_cast<std::size_t>(rows * columns))
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new OwnerDrawDelegate(this));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            // Heading rows take the button colours and cannot be selected; only body cells can
            // hold the single selection.
            if (r < fixedRows) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().button());
                item->setForeground(palette().buttonText());
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            setItem(r, c, item);
        }
    }
}

void StringGrid::setCell(int column, int row, std::string_view cp932)
{
    std::string& stored = m_cells[static_cast<std::size_t>(row * columnCount() + column)];
    // Unchanged text returns early, skipping the conversion and the item update with its repaint.
    if (stored == cp932)
        return;
    stored.assign(cp932);
    item(row, column)->setText(codec::toQString(cp932));
}

const std::string& StringGrid::cell(int column, int row) const
{
    return m_cells[static_cast<std::size_t>(row * columnCount() + column)];
}

void StringGrid::drawCellOver(QPainter& painter, int column, int row, const QRect& rect, bool selected) const
{
    if (m_drawCell)
        m_drawCell(painter, column, row, rect, selected);
}
