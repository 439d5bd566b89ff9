#pragma once

#include "mapdb/MapSearch.h"

#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ReportBox;

// The query dialog that fills the main window: the map key and the compute button, the
// report box, the search criteria with the search button, and the results list.
//
// Its first four controls, in this order, are the rank box, the seed box, the report box
// and the compute button; the window link hands out the dialog and its controls in this
// window order, and the chest timer counts on it.
class QueryDialog : public QWidget
{
    Q_OBJECT

public:
    explicit QueryDialog(QWidget* parent = nullptr);

    // Size of the dialog as laid out (559 x 299 dialog units).
    static QSize designSize();
    // Pixels of a number of horizontal or vertical dialog units of the dialog's font.
    static int unitsToPixels(int units);
    // The dialogs' font: fixed pitch, 12 pixels.
    static QFont dialogFont();

    QLineEdit* rankBox() const { return m_rankBox; }
    QLineEdit* seedBox() const { return m_seedBox; }
    ReportBox* reportBox() const { return m_reportBox; }
    QPushButton* computeButton() const { return m_computeButton; }
    QTableView* resultsView() const { return m_resultsView; }
    QPushButton* searchButton() const { return m_searchButton; }
    QLineEdit* startBox() const { return m_startBox; }
    QLineEdit* lengthBox() const { return m_lengthBox; }
    QCheckBox* timeTableBox() const { return m_timeTableBox; }
    QComboBox* criterionBox(mapdb::SearchCriterion criterion) const
    {
        return m_criteria[static_cast<std::size_t>(criterion)];
    }
    QComboBox* seedRangeBox() const { return m_seedRangeBox; }

    // Every control in window order (the dialog itself not included).
    const std::vector<QWidget*>& controlsInOrder() const { return m_order; }

    // What the user picked, as the search reads it.
    mapdb::SearchCriteria criteria() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* addLabel(const QString& text, QWidget* control);
    void place(QWidget* control, mapdb::ControlId id);

    QLineEdit* m_rankBox;
    QLineEdit* m_seedBox;
    ReportBox* m_reportBox;
    QPushButton* m_computeButton;
    QTableView* m_resultsView = nullptr;
    QPushButton* m_searchButton = nullptr;
    QLineEdit* m_startBox = nullptr;
    QLineEdit* m_lengthBox = nullptr;
    QCheckBox* m_timeTableBox = nullptr;
    QComboBox* m_seedRangeBox = nullptr;
    std::array<QComboBox*, mapdb::CRITERION_COUNT> m_criteria {};
    std::vector<QWidget*> m_order;
};
