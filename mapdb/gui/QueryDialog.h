#pragma once

#include "mapdb/CriterionText.h"
#include "mapdb/MapSearch.h"
#include "mapdb/SearchSession.h"

#include <QWidget>

#include <QRect>

#include <array>
#include <utility>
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

    // What the user picked or typed, as the search reads it (mapdb::readCriteria): an entry
    // chosen from a list is that one entry (or any, for the empty entry); typed text is read as
    // ranges and comma lists. Boxes whose text is not understood are its problems (the caller
    // must not search).
    mapdb::CriteriaReading readCriteria() const;
    mapdb::SearchCriteria criteria() const { return readCriteria().criteria; }

    // Whether the box's text is marked as not understood.
    bool isMarkedNotUnderstood(mapdb::SearchCriterion criterion) const;

    // The criterion's name as the dialog shows it ("宝S", "地図名 2語目").
    static QString criterionName(mapdb::SearchCriterion criterion);
    // Why the criterion's text was not understood, in Japanese, naming the text.
    static QString problemText(mapdb::SearchCriterion criterion, const mapdb::CriterionText& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One criterion box as the search reads it: its text, and the entry it was chosen as.
    mapdb::CriterionBox box(mapdb::SearchCriterion criterion) const;
    // Marks the box when its text is not understood (and clears the mark otherwise).
    void markBox(mapdb::SearchCriterion criterion);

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
    // Designed places of what moves or grows with the dialog's width.
    QRect m_reportPlace;
    QRect m_listPlace;
    std::vector<std::pair<QWidget*, QRect>> m_rightPanel;
};
